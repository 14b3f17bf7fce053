/*
 * Wraps the in-process virtual driver so tests can make output sends fail on cue. Input calls and
 * device lists pass straight through. Each output port that opens is wrapped in a handle that
 * counts short and SysEx sends. Once FailShortIn or FailLongIn arms it, the handle returns the
 * Removed code on the n-th send. ErrorText turns that code into the Gone text, so the program's
 * error box shows it. A test must arm the driver before the sends it is meant to hit.
 */
#pragma once

#include "MidiDriver.h"
#include "MidiResult.h"
#include "VirtualMidiDriver.h"

#include <memory>
#include <string>

namespace velcora::test {

/// The in-process driver, whose output devices can go away in the middle of a transfer: from
/// a chosen moment, the n-th short or SysEx message fails as it does on a device that was
/// removed. It counts the messages the program's output ports gave their devices.
class TFailingDriver : public IMidiDriver {
public:
    // The text the program's error box is expected to show for a removed device.
    static inline const std::string Gone = "The MIDI device was removed.";
    // The code the wrapped handles return in place of a send; only ErrorText here gives it a text.
    static constexpr uint32_t Removed = TMidiResult::DriverBase + 1;

    explicit TFailingDriver(TVirtualMidiDriver& inner) : FInner(inner) {}

    /// The n-th short message from now (1: the next) fails.
    void FailShortIn(int n) { FShortsLeft = n; }
    void FailLongIn(int n) { FLongsLeft = n; }

    uint32_t InDeviceCount() override { return FInner.InDeviceCount(); }
    uint32_t InDeviceCaps(uint32_t id, TMidiInCaps& caps) override {
        return FInner.InDeviceCaps(id, caps);
    }
    uint32_t InOpen(std::unique_ptr<IMidiInHandle>& handle, uint32_t id, TMidiCallback callback,
                    uintptr_t instance) override {
        return FInner.InOpen(handle, id, callback, instance);
    }
    uint32_t OutDeviceCount() override { return FInner.OutDeviceCount(); }
    uint32_t OutDeviceCaps(uint32_t id, TMidiOutCaps& caps) override {
        return FInner.OutDeviceCaps(id, caps);
    }
    uint32_t OutOpen(std::unique_ptr<IMidiOutHandle>& handle, uint32_t id, TMidiCallback callback,
                     uintptr_t instance) override {
        std::unique_ptr<IMidiOutHandle> inner;
        // The inner driver opens the port; the wrapper is added only when that succeeded, so a
        // failing open leaves the handle untouched and returns the inner code.
        const uint32_t code = FInner.OutOpen(inner, id, callback, instance);
        if (code == TMidiResult::NoError) {
            handle = std::make_unique<THandle>(*this, std::move(inner));
        }
        return code;
    }
    bool ErrorText(uint32_t code, std::string& text) override {
        // Every code other than Removed is worded by the inner driver.
        if (code == Removed) {
            text = Gone;
            return true;
        }
        return FInner.ErrorText(code, text);
    }

    // Counts every attempted send, including the one made to fail.
    int Shorts = 0;
    int Longs = 0;

private:
    class THandle : public IMidiOutHandle {
    public:
        THandle(TFailingDriver& driver, std::unique_ptr<IMidiOutHandle> inner)
            : FDriver(driver), FInner(std::move(inner)) {}
        uint32_t ShortMsg(uint32_t packed) override {
            ++FDriver.Shorts;
            // When the send fails, the inner device never receives the message.
            return Due(FDriver.FShortsLeft) ? Removed : FInner->ShortMsg(packed);
        }
        uint32_t PrepareHeader(TMidiHeader& header) override {
            return FInner->PrepareHeader(header);
        }
        uint32_t UnprepareHeader(TMidiHeader& header) override {
            return FInner->UnprepareHeader(header);
        }
        uint32_t LongMsg(TMidiHeader& header) override {
            ++FDriver.Longs;
            return Due(FDriver.FLongsLeft) ? Removed : FInner->LongMsg(header);
        }
        uint32_t Reset() override { return FInner->Reset(); }
        uint32_t Close() override { return FInner->Close(); }

    private:
        // Worked example: arming with 2 sets left to 2. The first send lowers it to 1 and passes;
        // the second lowers it to 0 and fails. Later sends see 0 and pass, so one arming gives one
        // failure.
        static bool Due(int& left) { return left > 0 && --left == 0; }
        TFailingDriver& FDriver;
        std::unique_ptr<IMidiOutHandle> FInner;
    };

    TVirtualMidiDriver& FInner;
    // Zero means disarmed.
    int FShortsLeft = 0;
    int FLongsLeft = 0;
};

} // namespace velcora::test

#pragma once

#include "SynthLink.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velcora::test {

/// The synth record's link for a part tested without a session: keeps what went out and which
/// replies were awaited; OnAwait, when set, hands an awaited reply on (to the transfers, as the
/// session does).
class TRecordingSynthLink : public ISynthLink {
public:
    using TBytes = std::vector<uint8_t>;

    std::vector<TBytes> Sent;
    std::vector<TBytes> Short;
    std::vector<TReply> Awaited;
    std::function<void(TReply)> OnAwait;

    bool SendLong(std::span<const uint8_t> message) override {
        Sent.emplace_back(message.begin(), message.end());
        return true;
    }
    void SendShort(uint8_t status, uint8_t data1, uint8_t data2) override {
        Short.push_back({status, data1, data2});
    }
    void ReopenSynthInput() override {}
    void Await(TReply reply) override {
        Awaited.push_back(reply);
        if (OnAwait) {
            OnAwait(reply);
        }
    }
};

} // namespace velcora::test

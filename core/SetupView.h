#pragma once

#include <string>

namespace velcora {

/// What the workspace shows on the setup dialog: the synth, the blank-file name, the pauses.
class ISetupView {
public:
    virtual ~ISetupView() = default;

    virtual void ShowSetupSynth(const std::string& synthName) = 0;
    virtual void ShowSetupBlankName(const std::string& blankName) = 0;
    virtual void ShowSetupTimes(int timeBetweenSysex, int timeBetweenPatches) = 0;
    /// Re-reads the status: the ports' choices and the checked-sends option.
    virtual void Stabilize() = 0;
};

/// No setup dialog: for runs without windows, which override what they want to show.
class TSilentSetupView : public ISetupView {
public:
    void ShowSetupSynth(const std::string&) override {}
    void ShowSetupBlankName(const std::string&) override {}
    void ShowSetupTimes(int, int) override {}
    void Stabilize() override {}
};

} // namespace velcora

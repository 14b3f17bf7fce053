#pragma once

#include <string>

namespace velcora {

/// What the workspace shows on the splash window.
class ISplashView {
public:
    virtual ~ISplashView() = default;

    /// The two title labels, once the synth is identified.
    virtual void ShowSplashModel(const std::string& modelName) = 0;
};

/// No splash: for runs without windows.
class TSilentSplashView : public ISplashView {
public:
    void ShowSplashModel(const std::string&) override {}
};

} // namespace velcora

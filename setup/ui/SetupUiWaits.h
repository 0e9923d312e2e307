#pragma once
// Waits of the setup pages on the window's thread: the windows keep painting
// and timers keep firing, but no input is taken, and the wait cursor shows.
#include "setup/SetupWaits.h"

class CSetupUiWaits : public ISetupWaits {
public:
    void Wait(std::chrono::milliseconds ms) override;
    void BeginBusy() override;
    void EndBusy() override;
};

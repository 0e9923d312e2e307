#pragma once
// The pauses and the wait cursor of setup transactions and page updates,
// injected so tests run without sleeping and windows can keep painting.
#include <chrono>

class ISetupWaits {
public:
    virtual ~ISetupWaits() = default;
    virtual void Wait(std::chrono::milliseconds ms) = 0;
    // Nested: each BeginBusy is matched by one EndBusy.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}
};

// Shows the wait cursor for a scope.
class CSetupBusyScope {
public:
    explicit CSetupBusyScope(ISetupWaits* waits) : m_pWaits(waits) {
        if (m_pWaits) m_pWaits->BeginBusy();
    }
    ~CSetupBusyScope() {
        if (m_pWaits) m_pWaits->EndBusy();
    }
    CSetupBusyScope(const CSetupBusyScope&) = delete;
    CSetupBusyScope& operator=(const CSetupBusyScope&) = delete;

private:
    ISetupWaits* m_pWaits;
};

// Plain sleeping, for callers without a window.
class CSleepSetupWaits : public ISetupWaits {
public:
    void Wait(std::chrono::milliseconds ms) override;
};

#pragma once
// The blocking setup CGI transaction: one request, at most two attempts, each
// with a 2000 ms receive time-out, the reply read from its headers alone.
#include <chrono>
#include <string>
#include <string_view>

#include "setup/SetupOwner.h"
#include "setup/SetupTransport.h"
#include "setup/SetupUnit.h"
#include "setup/SetupWaits.h"

class CSetupTransaction : public ISetupOwner {
public:
    // waits may be null (no wait cursor).
    CSetupTransaction(const ISetupUnitTree& units, ISetupTransport& transport, ISetupWaits* waits = nullptr);

    std::string SendCommand(int site, int unit, std::string_view path, std::string_view data) override;

    static constexpr int kAttempts = 2;
    static constexpr std::chrono::milliseconds kReceiveTimeout{2000};

private:
    const ISetupUnitTree& m_Units;
    ISetupTransport& m_Transport;
    ISetupWaits* m_pWaits;
    bool m_bInTransaction = false;
};

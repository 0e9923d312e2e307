#pragma once
// The Log View from the Live page: log-in as for the remote setup, the setup
// session around the dialog, and what the dialog chose for playback.
#include <functional>
#include <string>

#include "setup/RemoteSetupSession.h"

struct LogViewChoice {
    std::string time;  // YYYYMMDDhhmmss of the chosen event
    int motion = 0;    // the event partition flag for the playback
};

class CLogViewSession {
public:
    // Runs the dialog modally; true when it ended with Playback (choice filled).
    using DialogRunner =
        std::function<bool(ISetupOwner& owner, int site, int unit, const SetupUnitView& unit_, LogViewChoice& choice)>;
    enum class Outcome { NoUnit, LoginFailed, LoginCancelled, LoginRefused, ConnectFailed, Closed, Playback };

    CLogViewSession(IRemoteSetupHost& host, ISetupUnitTree& units, ISetupOwner& owner, DialogRunner runner)
        : m_Host(host), m_Units(units), m_Owner(owner), m_Runner(std::move(runner)) {}

    Outcome Run(int site, int unit);
    const LogViewChoice& Choice() const { return m_Choice; }
    // The log-in succeeded at once (not through the DVR Unit Login dialog).
    bool LoggedInAtOnce() const { return m_bAtOnce; }

private:
    IRemoteSetupHost& m_Host;
    ISetupUnitTree& m_Units;
    ISetupOwner& m_Owner;
    DialogRunner m_Runner;
    LogViewChoice m_Choice;
    bool m_bAtOnce = true;
};

/*
 * Runs one log view visit in a fixed order: find the unit, log in, open the setup connection, hand
 * control to the dialog runner, close the connection. Each failed step returns its own outcome,
 * and the later steps are not tried.
 */
#include "setup/LogViewSession.h"

#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "setup/SetupReply.h"

CLogViewSession::Outcome CLogViewSession::Run(int site, int unit) {
    SetupUnitView u;
    if (!m_Units.GetUnit(site, unit, u)) return Outcome::NoUnit;
    const std::string address = "http://" + u.host + ":" + std::to_string(u.port);
    const SetupLogin login = LogInToSetupUnit(m_Host, m_Units, site, unit, u, address);
    m_bAtOnce = login == SetupLogin::AcceptedAtOnce;
    switch (login) {
    case SetupLogin::Failed: return Outcome::LoginFailed;
    case SetupLogin::Cancelled: return Outcome::LoginCancelled;
    case SetupLogin::Refused: return Outcome::LoginRefused;
    case SetupLogin::Accepted:
    case SetupLogin::AcceptedAtOnce: break;
    }
    if (m_Owner.SendCommand(site, unit, kSetupConnectPath, "") != "OK") {
        m_Host.ShowMessage(IDS_UNABLE_TO_CONNECT, LoadFormatted(IDS_UNABLE_TO_CONNECT, {u.host}));
        return Outcome::ConnectFailed;
    }
    m_Units.GetUnit(site, unit, u);
    m_Choice = {};
    const bool playback = m_Runner && m_Runner(m_Owner, site, unit, u, m_Choice);
    // Pairs with the connect above and is sent whatever the runner returned, even when no runner
    // is set; the earlier returns happen before a connection was accepted.
    m_Owner.SendCommand(site, unit, kSetupClosePath, "");
    return playback ? Outcome::Playback : Outcome::Closed;
}

#include "setup/LogViewSession.h"

#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "setup/SetupReply.h"

CLogViewSession::Outcome CLogViewSession::Run(int site, int unit) {
    SetupUnitView u;
    if (!m_Units.GetUnit(site, unit, u)) return Outcome::NoUnit;
    const std::string address = "http://" + u.host + ":" + std::to_string(u.port);
    std::string userId, password;
    const int entry = m_Host.FindAddressBookEntry(u.host, u.port, userId, password);
    const int login = m_Host.Authenticate(address, userId, password);
    m_bAtOnce = login == IRemoteSetupHost::kConnectSuccess;
    if (login == IRemoteSetupHost::kConnectUnauthorized) {
        std::string newId, newPassword;
        if (!m_Host.RunUnitLogin(address, newId, newPassword) || newId.empty() || newPassword.empty())
            return Outcome::LoginCancelled;
        if (m_Host.Authenticate(address, newId, newPassword) != IRemoteSetupHost::kConnectSuccess) {
            m_Host.ShowMessage(IDS_CONFIRM_ID_PW, LoadFormatted(IDS_CONFIRM_ID_PW, {u.name}));
            return Outcome::LoginRefused;
        }
        if (entry >= 0) m_Host.StoreAddressBookCredentials(entry, newId, newPassword);
        m_Units.SetUnitCredentials(site, unit, newId, newPassword);
    } else if (login != IRemoteSetupHost::kConnectSuccess) {
        return Outcome::LoginFailed;
    }
    if (m_Owner.SendCommand(site, unit, kSetupConnectPath, "") != "OK") {
        m_Host.ShowMessage(IDS_UNABLE_TO_CONNECT, LoadFormatted(IDS_UNABLE_TO_CONNECT, {u.host}));
        return Outcome::ConnectFailed;
    }
    m_Units.GetUnit(site, unit, u);
    m_Choice = {};
    const bool playback = m_Runner && m_Runner(m_Owner, site, unit, u, m_Choice);
    m_Owner.SendCommand(site, unit, kSetupClosePath, "");
    return playback ? Outcome::Playback : Outcome::Closed;
}

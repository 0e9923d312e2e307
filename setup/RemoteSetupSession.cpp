/*
 * Logs in to a unit, opens a setup session on it, reads the dialog's pages and runs the dialog.
 * Run passes a fixed series of checks and returns its own outcome at the first that fails. The
 * unit view is a copy, so Run fetches it again after steps that may change the tree.
 */
#include "setup/RemoteSetupSession.h"

#include "setup/SetupReply.h"
#include "platform/StringIds.h"
#include "platform/TextFormat.h"

SetupLogin LogInToSetupUnit(IRemoteSetupHost& host, ISetupUnitTree& units, int site, int unit,
                            const SetupUnitView& u, const std::string& address) {
    std::string userId, password;
    const int entry = host.FindAddressBookEntry(u.host, u.port, userId, password);
    const int login = host.Authenticate(address, userId, password);
    if (login == IRemoteSetupHost::kConnectSuccess) return SetupLogin::AcceptedAtOnce;
    // Only a refusal of the credentials leads to the login dialog; any other failure ends the
    // log-in without asking.
    if (login != IRemoteSetupHost::kConnectUnauthorized) return SetupLogin::Failed;
    std::string newId, newPassword;
    if (!host.RunUnitLogin(address, newId, newPassword) || newId.empty() || newPassword.empty())
        return SetupLogin::Cancelled;
    // The new pair gets a single try, and nothing is stored before the unit has accepted it.
    if (host.Authenticate(address, newId, newPassword) != IRemoteSetupHost::kConnectSuccess) {
        host.ShowMessage(IDS_CONFIRM_ID_PW, LoadFormatted(IDS_CONFIRM_ID_PW, {u.name}));
        return SetupLogin::Refused;
    }
    // An entry of -1 means the address book has no such unit; the pair then goes to the tree
    // alone.
    if (entry >= 0) host.StoreAddressBookCredentials(entry, newId, newPassword);
    // Every setup request takes its credentials from the tree's unit, so
    // it must carry the accepted ones, not those the unit just refused.
    units.SetUnitCredentials(site, unit, newId, newPassword);
    return SetupLogin::Accepted;
}

CRemoteSetupSession::CRemoteSetupSession(IRemoteSetupHost& host, ISetupUnitTree& units, ISetupOwner& owner,
                                         IChannelStillFetch& stills, RemoteSetupDialogFactory factory)
    : m_Host(host), m_Units(units), m_Owner(owner), m_Stills(stills), m_Factory(std::move(factory)) {}

CRemoteSetupSession::Outcome CRemoteSetupSession::Run(int site, int unit) {
    SetupUnitView u;
    if (!m_Units.GetUnit(site, unit, u)) return Outcome::NoUnit;
    const std::string address = "http://" + u.host + ":" + std::to_string(u.port);

    switch (LogInToSetupUnit(m_Host, m_Units, site, unit, u, address)) {
    case SetupLogin::Failed: return Outcome::LoginFailed;
    case SetupLogin::Cancelled: return Outcome::LoginCancelled;
    case SetupLogin::Refused: return Outcome::LoginRefused;
    case SetupLogin::Accepted:
    case SetupLogin::AcceptedAtOnce: break;
    }

    if (m_Host.LocalInitLive(site, unit)) m_Units.SetUnitReady(site, unit);
    // The ready state decides, not the result of LocalInitLive: a unit that was ready before still
    // passes. The view must be fetched again to see what SetUnitReady changed.
    if (!m_Units.GetUnit(site, unit, u) || !u.unitReady) {
        m_Host.ShowMessage(IDS_UNABLE_TO_CONNECT, LoadFormatted(IDS_UNABLE_TO_CONNECT, {u.host}));
        return Outcome::NotReady;
    }
    // Without an "OK" no session is open, so this return skips the closing command.
    if (m_Owner.SendCommand(site, unit, kSetupConnectPath, "") != "OK") {
        m_Host.ShowMessage(IDS_UNABLE_TO_CONNECT, LoadFormatted(IDS_UNABLE_TO_CONNECT, {u.host}));
        return Outcome::ConnectFailed;
    }

    m_Host.StopLocalPlayback();
    m_Stills.FetchChannelImages(site, unit);

    // The copy taken now carries the model code of the model query.
    m_Units.GetUnit(site, unit, u);
    Outcome outcome = Outcome::PageReadFailed;
    {
        std::unique_ptr<IRemoteSetupDialog> dialog = m_Factory(m_Owner, site, unit, m_Host.GetClientPermission(), u);
        // A factory that returns no dialog is treated like a failed page read, with the same
        // message and the same closing command.
        bool allRead = dialog != nullptr;
        if (dialog)
            for (CSetupPageModel* page : dialog->Pages())
                if (page->GetInfoDVR() != 1) {
                    // One unread page keeps the whole dialog from opening, so the pages after it
                    // aren't asked.
                    allRead = false;
                    break;
                }
        if (allRead) {
            dialog->RunModal();
            outcome = Outcome::Shown;
        } else {
            m_Host.ShowMessage(IDS_SETUP_READ_FAILED, LoadFormatted(IDS_SETUP_READ_FAILED));
        }
        // The session ends whatever happened; its answer changes nothing.
        m_Owner.SendCommand(site, unit, kSetupClosePath, "");
    }
    return outcome;
}

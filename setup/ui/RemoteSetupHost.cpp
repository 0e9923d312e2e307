/*
 * Carries out the setup session's requests through the address book, the CGI requests, the login
 * dialog and a message box. Book entries, sites and units are addressed by index, and an index
 * from the caller is range-checked before use. An entry number found by host and port can later be
 * used to store the credentials that were accepted.
 */
#include "setup/ui/RemoteSetupHost.h"

#include "addressbook/ui/UnitLoginDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

CRemoteSetupHost::CRemoteSetupHost(CAddressBook& book, DvrModelState& model, QWidget* parent)
    : m_Book(book), m_Model(model), m_pParent(parent) {}

// Host and port must both match exactly, and the first match wins among duplicates. Without a
// match both strings are emptied, so the caller's earlier values are lost, and the -1 returned is
// ignored by StoreAddressBookCredentials.
int CRemoteSetupHost::FindAddressBookEntry(const std::string& host, int port, std::string& userId,
                                           std::string& password) {
    const auto& units = m_Book.m_UnitRecArray;
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].address == host && units[i].port == port) {
            userId = units[i].unitId;
            password = units[i].unitPassword;
            return static_cast<int>(i);
        }
    userId.clear();
    password.clear();
    return -1;
}

void CRemoteSetupHost::StoreAddressBookCredentials(int entry, const std::string& userId, const std::string& password) {
    auto& units = m_Book.m_UnitRecArray;
    if (entry < 0 || static_cast<size_t>(entry) >= units.size()) return;
    units[static_cast<size_t>(entry)].unitId = userId;
    units[static_cast<size_t>(entry)].unitPassword = password;
}

int CRemoteSetupHost::Authenticate(const std::string& address, const std::string& userId,
                                   const std::string& password) {
    return m_Cgi.Authenticate(address, userId, password);
}

bool CRemoteSetupHost::RunUnitLogin(const std::string& address, std::string& userId, std::string& password) {
    CUnitLoginDlg dlg;
    // On cancel the caller's strings keep their values.
    if (dlg.ShowForAddress(QString::fromStdString(address)) != QDialog::Accepted) return false;
    userId = dlg.UserId();
    password = dlg.Password();
    return true;
}

bool CRemoteSetupHost::LocalInitLive(int site, int unit) {
    auto& sites = m_Book.m_ConnSiteArray;
    if (site < 0 || static_cast<size_t>(site) >= sites.size()) return false;
    auto& units = sites[static_cast<size_t>(site)].units;
    if (unit < 0 || static_cast<size_t>(unit) >= units.size()) return false;
    ConnUnit& u = units[static_cast<size_t>(unit)];
    LiveUnitModel m{u.host, u.port, u.modelCode, u.videoStandard};
    int ok = m_Cgi.LocalInitLive(m, static_cast<int>(units.size()), m_Model);
    // Copied back before the result is looked at, so the tree takes whatever the query left in m
    // even when it returns 0.
    u.modelCode = m.nModelCode;
    u.videoStandard = m.nVideoStandard;
    return ok != 0;
}

void CRemoteSetupHost::StopLocalPlayback() {
    if (m_StopLocalPlayback) m_StopLocalPlayback();
}

int CRemoteSetupHost::GetClientPermission() { return m_Book.m_nClientPermission; }

void CRemoteSetupHost::ShowMessage(int stringId, const std::string& text) {
    // With a sink set no box opens; the string id reaches only the sink, as the box shows just the
    // text.
    if (m_MessageSink) return m_MessageSink(stringId, text);
    ShowMessageBox(m_pParent, FromUtf8(text));
}

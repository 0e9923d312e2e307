/*
 * Passes calls between the address book and the main dialog in both directions. The constructor
 * registers the link with the book, and Attach later supplies the dialog that most calls are
 * forwarded to. Until then, and again once the dialog is destroyed, m_pDlg is null and the
 * forwarding methods do nothing or return an empty or false result. Log-in changes come back
 * through OnSessionChanged, which renames the menu command.
 */
#include "app/ui/AddressBookLink.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>

#include "addressbook/ui/AddressBookCommands.h"
#include "addressbook/ui/LoginDlg.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/Messages.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

CAddressBookLink::CAddressBookLink(CAddressBook& book) : m_Book(book) {
    m_Book.SetHooks(this);
    m_Book.AddSessionListener(this);
}

CAddressBookLink::~CAddressBookLink() {
    // The book holds plain pointers to this link, so it must still be alive here; both
    // registrations are undone before the link goes.
    m_Book.RemoveSessionListener(this);
    m_Book.SetHooks(nullptr);
}

void CAddressBookLink::Attach(CMyPellamDlg& dlg) {
    m_pDlg = &dlg;
    // This connection has no receiver object that could end it early, so the link must outlive the
    // dialog it is attached to.
    QObject::connect(&dlg, &QObject::destroyed, [this] { m_pDlg = nullptr; });
    dlg.SetLoginDialog([this](CMyPellamDlg& d) { return RunLoginDialog(d); });
}

// Finds the Log In command or creates it on first use. Returns null while there is no dialog,
// command table or File menu, so callers can try again later.
QAction* CAddressBookLink::LogInCommand() {
    if (!m_pDlg || !m_pDlg->Commands()) return nullptr;
    // Prevents a second menu item, as this method runs at each log-in and session change.
    if (QAction* a = m_pDlg->Commands()->Action(ID_LOG_IN)) return a;
    QMenu* file = m_pDlg->MenuPopup(0);
    if (!file) return nullptr;
    QAction* a = m_pDlg->Commands()->Add(
        ID_LOG_IN, LoadText(IDS_LOG_IN), [this] { OnLogIn(); },
        [this](CCmdUI& ui) { ui.SetText(LoadText(m_Book.m_bLoggedIn ? IDS_LOG_OUT : IDS_LOG_IN)); });
    // Placed before the first item; with an empty menu the null position makes Qt append it.
    file->insertAction(file->actions().isEmpty() ? nullptr : file->actions().first(), a);
    return a;
}

bool CAddressBookLink::RunLoginDialog(CMyPellamDlg& dlg) {
    // Only makes sure the menu item exists before the log-in can change its text; the result may
    // be null and is not needed.
    LogInCommand();
    CLoginDlg login(m_Book, &dlg);
    bool ok = login.exec() == QDialog::Accepted;
    // Any end other than acceptance, closing the window included, is reported to the book as a
    // cancelled log-in.
    if (!ok) m_Book.CancelLogin();
    return ok;
}

void CAddressBookLink::OnLogIn() {
    if (!m_pDlg) return;
    if (!m_Book.IsLoggedIn()) {
        RunLoginDialog(*m_pDlg);
        // The first tab is selected whether or not the log-in succeeded.
        if (m_pDlg->TabSheet()) m_pDlg->TabSheet()->setCurrentIndex(0);
        return;
    }
    m_Book.Logout();
}

void CAddressBookLink::OnSessionChanged() {
    // A non-null command implies that the dialog and its command table exist, so neither is
    // checked again.
    if (LogInCommand()) m_pDlg->Commands()->Update(ID_LOG_IN);
}

void CAddressBookLink::LoadUserFile() {
    m_Book.LoadUserFile();
    // Called directly so that the command text matches the book's state after loading.
    OnSessionChanged();
}

bool CAddressBookLink::SaveUserFile() {
    return m_Book.SaveUserFile();
}
bool CAddressBookLink::SaveAddressFile() {
    return m_Book.SaveAddressFile();
}

bool CAddressBookLink::SaveSessionFile(const std::string& userName) {
    // Saves only for the user the book currently holds; another name returns false and writes
    // nothing.
    return userName == m_Book.m_strUserName && m_Book.SaveSiteFile();
}

void CAddressBookLink::ShowMessage(int id, const std::vector<std::string>& args) {
    ShowMessageBox(m_pDlg, FromUtf8(LoadFormatted(static_cast<uint32_t>(id), args)));
}

void CAddressBookLink::UpdateControlPanel(bool bPtz) {
    if (m_pDlg) m_pDlg->UpdateControlPanel(bPtz ? 1 : 0);
}

void CAddressBookLink::GrayAdminCommands() {
    // The toolbar's Setup unit and Setup site aliases, where the menu has them.
    if (!m_pDlg) return;
    m_pDlg->EnableMenuCommand(ID_TOOLBAR_SETUP_UNIT, false);
    m_pDlg->EnableMenuCommand(ID_TOOLBAR_SETUP_SITE, false);
}

std::string CAddressBookLink::FullPath() {
    return m_pDlg ? m_pDlg->GetFullPath() : std::string();
}

void CAddressBookLink::StartupAutoConnect() {
    // The event side is optional in the hooks, so it is checked at each call, as the recorded and
    // stream sides are below.
    if (m_pDlg && m_pDlg->Hooks().pEvents) m_pDlg->Hooks().pEvents->StartupAutoConnect();
}

void CAddressBookLink::RewatchUnits() {
    if (m_pDlg && m_pDlg->Hooks().pEvents) m_pDlg->Hooks().pEvents->RewatchUnits();
}

void CAddressBookLink::RebuildLiveTree() {
    // The connection tree follows the address book: so does who may report events.
    if (m_pDlg && m_pDlg->Hooks().pEvents) m_pDlg->Hooks().pEvents->AddressBookChanged();
}

void CAddressBookLink::RebuildPlaybackTree() {
    // The Playback page is not part of this build: it has no tree to rebuild.
}

void CAddressBookLink::CloseAllWatchSockets() {
    if (m_pDlg && m_pDlg->Hooks().pEvents) m_pDlg->Hooks().pEvents->CloseAllWatchSockets();
}

void CAddressBookLink::StopView() {
    // The Stop command: a local playback, or a remote playback session.
    if (!m_pDlg) return;
    if (m_pDlg->Hooks().pRecorded) m_pDlg->Hooks().pRecorded->StopLocalPlayback();
    if (m_pDlg->Hooks().pStreams) m_pDlg->Hooks().pStreams->StopView();
}

void CAddressBookLink::CloseLocalFile() {
    if (m_pDlg && m_pDlg->Hooks().pRecorded) m_pDlg->Hooks().pRecorded->CloseLocalFile();
}

void CAddressBookLink::CloseAllLiveStreams() {
    if (m_pDlg && m_pDlg->Hooks().pStreams) m_pDlg->Hooks().pStreams->CloseAllLiveStreams();
}

bool CAddressBookLink::IsJobRunning() {
    // Without a dialog no job counts as running.
    return m_pDlg && m_pDlg->IsJobRunning();
}

void CAddressBookLink::CancelReaderJob() {
    if (m_pDlg && m_pDlg->Hooks().pRecorded) m_pDlg->Hooks().pRecorded->CancelReaderJob();
}

void CAddressBookLink::DeleteReader() {
    if (m_pDlg && m_pDlg->Hooks().pRecorded) m_pDlg->Hooks().pRecorded->DeleteReader();
}

void CAddressBookLink::ClearPlayFile() {
    if (m_pDlg) m_pDlg->SetPlayFile("", "");
}

void CAddressBookLink::RebuildMediaTree() {
    if (m_pDlg && m_pDlg->Hooks().pRecorded) m_pDlg->Hooks().pRecorded->UpdateMediaTab();
}

void CAddressBookLink::ListBackupFolder() {
    // The backup folder has no listing of its own here: the whole Media tree is rebuilt.
    RebuildMediaTree();
}

void CAddressBookLink::FreeHddIndex() {
    if (m_pDlg && m_pDlg->Hooks().pRecorded) m_pDlg->Hooks().pRecorded->FreeHddIndex();
}

void CAddressBookLink::ReleaseDvrDisks() {
    if (m_pDlg && m_pDlg->Hooks().pRecorded) m_pDlg->Hooks().pRecorded->ReleaseDvrDisks();
}

void CAddressBookLink::PostStartupLogin() {
    // Posts a message to the dialog rather than calling RunLoginDialog from inside the book's
    // call.
    if (m_pDlg) m_pDlg->MessageSink().PostMessage(WM_STARTUP_LOGIN, 0, 0);
}

#include "app/ui/EventWatchLink.h"

#include <QApplication>

#include "addressbook/ui/UnitLoginDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"
#include "app/ui/MyPellamDlg.h"
#include "dvr/ui/AlertPopupWnd.h"
#include "platform/Trace.h"

namespace {
// A record still queued when the window goes is freed with its message.
void FreePendingEvent(intptr_t lParam) {
    TakePendingEvent(lParam).reset();
}
}  // namespace

CEventWatchLink::CEventWatchLink(CAddressBook& book, CSettingsStore& settings, EventWatchOptions options)
    : m_Settings(settings), m_Watch(book, *this, std::move(options)) {}

CEventWatchLink::~CEventWatchLink() {
    // Normally the shut-down order did all of this already.
    m_Watch.CloseAllWatchSockets();
    m_Watch.ExitThread();
    m_Watch.DeleteWatchServer();
    m_pPopup.reset();
}

void CEventWatchLink::Attach(CMyPellamDlg& dlg) {
    m_pDlg = &dlg;
    QObject::connect(&dlg, &QObject::destroyed, [this] { m_pDlg = nullptr; });
    dlg.MessageSink().SetParamFree(WM_EVENT_RECEIVED, &FreePendingEvent);
    dlg.SetMessageHandler(WM_WATCH_CLOSED, [this](uintptr_t w, intptr_t l) { return OnWatchClosed(w, l); });
    dlg.SetMessageHandler(WM_EVENT_RECEIVED, [this](uintptr_t, intptr_t l) { return OnEventReceived(l); });
    dlg.SetMessageHandler(WM_EVENT_POPUP, [this](uintptr_t w, intptr_t) { return OnShowEventPopup(w); });
    m_Watch.LoadWatchPort(m_Settings);
}

intptr_t CEventWatchLink::OnWatchClosed(uintptr_t wParam, intptr_t lParam) {
    // Indexes below 255 only; anything else is no unit of the tree.
    if (wParam >= static_cast<uintptr_t>(CEventChannels::kMaxIndex) || lParam < 0 ||
        lParam >= CEventChannels::kMaxIndex)
        return 0;
    m_Watch.OnWatchClosed(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

intptr_t CEventWatchLink::OnEventReceived(intptr_t lParam) {
    std::unique_ptr<PendingEvent> ev = TakePendingEvent(lParam);
    if (!ev) return 0;
    ++m_nEventsReceived;
    if (ev->source == PendingEvent::ClientChannel)
        TRACE("event from site %d unit %d (%s): %s\n", ev->nSite, ev->nUnit, ev->strHost.c_str(), ev->strField.c_str());
    else
        TRACE("event from unit index %d (%s): %s\n", ev->nUniqueIden, ev->strHost.c_str(), ev->strField.c_str());
    if (m_fnEvent) m_fnEvent(*ev);
    return 0;
}

intptr_t CEventWatchLink::OnShowEventPopup(uintptr_t wParam) {
    // Only while the main window with its screen is there.
    if (!m_pDlg || !m_pDlg->Screen()) return 0;
    int nKind = wParam == static_cast<uintptr_t>(CAlertPopupWnd::kMotion) ? CAlertPopupWnd::kMotion : 0;
    CAlertPopupWnd::ShowEventPopup(m_pPopup, m_strPopupText, nKind);
    return 0;
}

void CEventWatchLink::CloseAllWatchSockets() {
    m_Watch.CloseAllWatchSockets();
}

void CEventWatchLink::ExitEventThreads() {
    m_Watch.ExitThread();
}

void CEventWatchLink::DeleteWatchServer() {
    m_Watch.DeleteWatchServer();
}

void CEventWatchLink::DeletePopup() {
    m_pPopup.reset();
}

void CEventWatchLink::StartupAutoConnect() {
    m_Watch.StartupAutoConnect();
}

void CEventWatchLink::AddressBookChanged() {
    m_Watch.UpdateWatchUnitHosts();
}

// The text is already formatted from the string table: the id is not needed.
void CEventWatchLink::ShowMessage(int, const std::string& text) {
    ShowMessageBox(m_pDlg, FromUtf8(text));
}

bool CEventWatchLink::AskUnitLogin(const std::string& strBase, std::string& strId, std::string& strPassword) {
    CUnitLoginDlg dlg;
    if (dlg.ShowForAddress(QString::fromStdString(strBase)) != QDialog::Accepted) return false;
    strId = dlg.UserId();
    strPassword = dlg.Password();
    return true;
}

void CEventWatchLink::RefreshLiveTree() {
    if (m_fnRefreshLiveTree) m_fnRefreshLiveTree();
}

void CEventWatchLink::ReconnectLastSite(int nSite) {
    if (m_fnReconnectLastSite) m_fnReconnectLastSite(nSite);
}

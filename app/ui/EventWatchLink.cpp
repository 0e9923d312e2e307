/*
 * Brings unit events from posted messages to the event list and gives the watching code its access
 * to the user. A received record is taken over from its message, shown to an optional callback,
 * queued in the handler and then worked off in short timer slices. Attach builds the handler, its
 * window side and the list, and registers the message handlers; before it, and after the dialog is
 * destroyed, the handler and the side are null and the calls that need them do nothing. The
 * shut-down steps are passed on to m_Watch.
 */
#include "app/ui/EventWatchLink.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "addressbook/ui/UnitLoginDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/EventWindowSide.h"
#include "dvr/EventHandler.h"
#include "dvr/ui/AlertPopupWnd.h"
#include "app/ui/SkinEventList.h"
#include "platform/CommandIds.h"
#include "platform/Trace.h"

namespace {
// A record still queued when the window goes is freed with its message.
void FreePendingEvent(intptr_t lParam) {
    TakePendingEvent(lParam).reset();
}

constexpr uint32_t kEventMenuId = 317;
}  // namespace

// m_Watch receives this object as its hooks while the members declared after it, such as m_pDlg,
// are not yet built, so no hook may be called from its constructor.
CEventWatchLink::CEventWatchLink(CAddressBook& book, CSettingsStore& settings, EventWatchOptions options)
    : m_Book(book), m_Settings(settings), m_Watch(book, *this, std::move(options)) {}

CEventWatchLink::~CEventWatchLink() {
    // The handler goes before the side because it was built with references to it.
    m_pHandler.reset();
    m_pSide.reset();
    // Normally the shut-down order did all of this already.
    m_Watch.CloseAllWatchSockets();
    m_Watch.ExitThread();
    m_Watch.DeleteWatchServer();
    m_pPopup.reset();
}

void CEventWatchLink::Attach(CMyPellamDlg& dlg) {
    m_pDlg = &dlg;
    // There is no receiver object here, so destroying the link does not cut the connection: the
    // link has to outlive the dialog.
    QObject::connect(&dlg, &QObject::destroyed, [this] {
        m_pDlg = nullptr;
        m_pHandler.reset();
        m_pSide.reset();
    });
    // The side delivers the popup's text through this callback, and OnShowEventPopup reads it
    // later from the member.
    m_pSide = std::make_unique<CEventWindowSide>(dlg, [this](const std::string& t) { m_strPopupText = FromUtf8(t); });
    // One object fills both roles the handler asks for, so the side is passed twice.
    m_pHandler = std::make_unique<CEventHandler>(m_Book, *m_pSide, *m_pSide);
    // The dialog owns the list as its parent; m_pList only refers to it and is cleared by the
    // destroyed signal below.
    m_pList = new CSkinEventList(&dlg);
    m_pList->InitEventList();
    m_pHandler->List().SetView(m_pList);
    QObject::connect(m_pList, &QObject::destroyed, [this] {
        m_pList = nullptr;
        // The handler is tested because the dialog's own destroyed signal may have reset it
        // already.
        if (m_pHandler) m_pHandler->List().SetView(nullptr);
    });
    QObject::connect(m_pList, &QWidget::customContextMenuRequested, [this](const QPoint& p) { OnContextMenu(p); });
    QObject::connect(m_pList, &QTreeWidget::itemDoubleClicked, [this] {
        if (m_pHandler && m_pList) m_pHandler->OnEventListDblClk(m_pList->SelectedRow());
    });
    dlg.SetEventList(m_pList);
    dlg.MessageSink().SetParamFree(WM_EVENT_RECEIVED, &FreePendingEvent);
    dlg.SetMessageHandler(WM_WATCH_CLOSED, [this](uintptr_t w, intptr_t l) { return OnWatchClosed(w, l); });
    dlg.SetMessageHandler(WM_EVENT_RECEIVED, [this](uintptr_t, intptr_t l) { return OnEventReceived(l); });
    dlg.SetMessageHandler(WM_EVENT_POPUP, [this](uintptr_t w, intptr_t) { return OnShowEventPopup(w); });
    m_Watch.LoadWatchPort(m_Settings);
}

// Both values are checked before they are narrowed to int. A negative number posted as wParam
// becomes a huge unsigned value and fails the upper limit, while the signed lParam needs its own
// test against 0.
intptr_t CEventWatchLink::OnWatchClosed(uintptr_t wParam, intptr_t lParam) {
    // Indexes below 255 only; anything else is no unit of the tree.
    if (wParam >= static_cast<uintptr_t>(CEventChannels::kMaxIndex) || lParam < 0 ||
        lParam >= CEventChannels::kMaxIndex)
        return 0;
    m_Watch.OnWatchClosed(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

intptr_t CEventWatchLink::OnEventReceived(intptr_t lParam) {
    // Ownership passes to ev here, so an early return below frees the record.
    std::unique_ptr<PendingEvent> ev = TakePendingEvent(lParam);
    if (!ev) return 0;
    ++m_nEventsReceived;
    if (ev->source == PendingEvent::ClientChannel)
        TRACE("event from site %d unit %d (%s): %s\n", ev->nSite, ev->nUnit, ev->strHost.c_str(), ev->strField.c_str());
    else
        TRACE("event from unit index %d (%s): %s\n", ev->nUniqueIden, ev->strHost.c_str(), ev->strField.c_str());
    // The callback sees the record before it is moved into the queue and must copy whatever it
    // wants to keep.
    if (m_fnEvent) m_fnEvent(*ev);
    if (!m_pHandler) return 0;
    m_pHandler->Enqueue(std::move(ev));
    ScheduleEventHandling();
    return 0;
}

void CEventWatchLink::ScheduleEventHandling() {
    // At most one slice is pending: five records arriving before the timer fires are queued five
    // times but schedule one slice.
    if (m_bHandlingScheduled || !m_pDlg) return;
    m_bHandlingScheduled = true;
    // In slices, so that a flood of records leaves room for painting and input.
    QTimer::singleShot(0, m_pDlg, [this] {
        // Cleared first, otherwise the rescheduling below would be refused by its own flag.
        m_bHandlingScheduled = false;
        // Inside a modal step of a record: that call goes on with the rest.
        if (!m_pHandler || m_pHandler->IsHandling()) return;
        // A true result asks for another slice, which goes through the event loop again instead of
        // looping here.
        if (m_pHandler->HandleWaiting(std::chrono::milliseconds(kHandlingSliceMs))) ScheduleEventHandling();
    });
}

void CEventWatchLink::SetLiveSteps(CEventWindowSide::LiveSteps steps) {
    // Steps given before Attach are dropped, not kept for later.
    if (m_pSide) m_pSide->SetLiveSteps(std::move(steps));
}

void CEventWatchLink::SetLiveRoad(IEventLiveRoad* pRoad) {
    if (m_pSide) m_pSide->SetLiveRoad(pRoad);
}

QMenu* CEventWatchLink::BuildContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("menu317"));
    auto add = [&](int id, std::function<void()> run) {
        QAction* a = menu->addAction(MenuText(kEventMenuId, id));
        a->setData(id);
        // The handler may be reset while the menu is open, so it is tested when the command runs,
        // not when the menu is built.
        QObject::connect(a, &QAction::triggered, [this, run] {
            if (m_pHandler) run();
        });
    };
    add(ID_EVENT_PLAYBACK, [this] { m_pHandler->OnEventPlayback(); });
    add(ID_EVENT_REMOVE_ALL, [this] { m_pHandler->OnEventRemoveAll(); });
    add(ID_EVENT_REMOVE, [this] { m_pHandler->OnEventRemove(); });
    add(ID_EVENT_SAVE_LIST, [this] {
        if (m_pDlg) m_pHandler->SaveEventList(m_pDlg->GetFullPath());
    });
    return menu;
}

void CEventWatchLink::OnContextMenu(const QPoint& pos) {
    if (!m_pHandler || !m_pList) return;
    // The event is remembered, not the row: rows move when events arrive.
    if (!m_pHandler->OnContextMenu(m_pList->HitTest(pos))) return;
    // The parent would keep the menu until the list itself is destroyed; the unique_ptr removes it
    // as soon as it closes.
    std::unique_ptr<QMenu> menu(BuildContextMenu(m_pList));
    menu->exec(m_pList->viewport()->mapToGlobal(pos));
}

intptr_t CEventWatchLink::OnShowEventPopup(uintptr_t wParam) {
    // Only while the main window with its screen is there.
    if (!m_pDlg || !m_pDlg->Screen()) return 0;
    // Any kind other than kMotion is treated as 0.
    int nKind = wParam == static_cast<uintptr_t>(CAlertPopupWnd::kMotion) ? CAlertPopupWnd::kMotion : 0;
    // The message carries only the kind. The text is whatever was stored last, so when two popups
    // are posted before the first is handled, both show the second text.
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

void CEventWatchLink::RewatchUnits() {
    m_Watch.WatchMarkedUnits();
    // The tree is refreshed after the units are watched again, not before.
    RefreshLiveTree();
}

void CEventWatchLink::AddressBookChanged() {
    m_Watch.UpdateWatchUnitHosts();
}

// The text is already formatted from the string table: the id is not needed.
void CEventWatchLink::ShowMessage(int, const std::string& text) {
    ShowMessageBox(m_pDlg, FromUtf8(text));
}

// On cancel the result is false and strId and strPassword keep their old values.
bool CEventWatchLink::AskUnitLogin(const std::string& strBase, std::string& strId, std::string& strPassword) {
    CUnitLoginDlg dlg;
    if (dlg.ShowForAddress(QString::fromStdString(strBase)) != QDialog::Accepted) return false;
    strId = dlg.UserId();
    strPassword = dlg.Password();
    return true;
}

void CEventWatchLink::RefreshLiveTree() {
    // Without SetLiveHooks the request is silently ignored.
    if (m_fnRefreshLiveTree) m_fnRefreshLiveTree();
}

void CEventWatchLink::ReconnectLastSite(int nSite) {
    if (m_fnReconnectLastSite) m_fnReconnectLastSite(nSite);
}

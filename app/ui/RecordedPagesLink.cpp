/*
 * Builds the two recorded pages late and wires them to the dialog, the book and the live link.
 * Attach installs its hooks before the pages exist, so the hooks test the page pointers when they
 * run. The dialog's show event then leads to EnsurePages, which creates both pages and hands them
 * whatever the setters stored earlier. Connect requests travel the other way, from the Playback
 * page through this object to the live controller.
 */
#include "app/ui/RecordedPagesLink.h"

#include <QEvent>
#include <QTabWidget>

#include "addressbook/AddressBook.h"
#include "app/ui/LiveLink.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/SkinArt.h"
#include "dvr/LiveConnect.h"
#include "recorded/ui/DownloadLocationDlg.h"

namespace {
constexpr int kPlaybackTab = 1;
constexpr int kMediaTab = 2;
}  // namespace

CRecordedPagesLink::CRecordedPagesLink(CAddressBook& book, CLiveLink& live) : m_Book(book), m_Live(live) {
    m_Book.AddSessionListener(this);
}

// The live link's hooks and the tab callback capture this object, so they are emptied here. The
// book and the live link are used as well, so both must outlive it.
CRecordedPagesLink::~CRecordedPagesLink() {
    m_Book.RemoveSessionListener(this);
    m_Live.SetStreamsClosedHook({});
    m_Live.SetPlaybackStartedHook({});
    if (m_pDlg) m_pDlg->Playback().SetMediaTab({});
}

void CRecordedPagesLink::Attach(CMyPellamDlg& dlg, CMainMenu& menu) {
    m_pDlg = &dlg;
    QObject::connect(&dlg, &QObject::destroyed, this, [this] { m_pDlg = nullptr; });
    dlg.Playback().SetMediaTab([this] { return m_pMedia ? m_pMedia->UpdateMediaTab() : 0; });
    m_Live.SetStreamsClosedHook([this] {
        // The tree is the window thread's, whoever closed the streams.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Runs at once when the caller is already on this object's thread and is queued
                // otherwise, so the page is tested here and not when the hook fires.
                if (m_pPlayback) m_pPlayback->OnSessionClosed();
            },
            Qt::AutoConnection);
    });
    m_Live.SetPlaybackStartedHook([this](int unit) {
        if (m_pPlayback) m_pPlayback->MarkConnectedUnit(unit);
    });
    // On cancel this returns false, leaves chosen untouched and keeps the media tree as it is.
    menu.EntryPoints().downloadLocation = [this](QWidget* parent, const std::string& current, std::string& chosen) {
        CDownloadLocationDlg location(parent);
        if (location.DoModalWithPath(current) != QDialog::Accepted) return false;
        // Folders opened from the old place are not listed under the new one.
        if (m_pMedia) m_pMedia->ClearTree();
        chosen = location.m_strResult;
        return true;
    };
    dlg.installEventFilter(this);
}

// Works before and after the pages exist: EnsurePages hands over the stored pointer when it
// creates them.
void CRecordedPagesLink::SetMediaActions(IMediaPageActions* pActions) {
    m_pActions = pActions;
    if (m_pMedia) m_pMedia->SetActions(pActions);
}

void CRecordedPagesLink::SetDiskSource(IMediaDiskSource* pDisks) {
    m_pDisks = pDisks;
    if (m_pMedia) m_pMedia->SetDiskSource(pDisks);
}

bool CRecordedPagesLink::eventFilter(QObject* watched, QEvent* event) {
    if (m_pDlg && watched == m_pDlg && event->type() == QEvent::Show) EnsurePages();
    return QObject::eventFilter(watched, event);
}

// Does its work once: later shows stop at the m_pMedia test, and a show that comes before the tab
// sheet exists leaves the work to a later one.
void CRecordedPagesLink::EnsurePages() {
    if (m_pMedia || !m_pDlg || !m_pDlg->TabSheet()) return;
    CMyPellamDlg* dlg = m_pDlg;
    auto* playback = new CPagePlayback(m_Book, *dlg, &dlg->VideoScreen());
    playback->SetConnector(this);
    playback->SetPlacer([dlg](int place) { return dlg->PagePlace(place); });
    playback->SetMediaRefresh([dlg] {
        if (dlg->Hooks().pRecorded) dlg->Hooks().pRecorded->UpdateMediaTab();
    });
    auto* media = new CPagePlayer(*dlg, m_Book, &dlg->VideoScreen());
    media->SetActions(m_pActions);
    media->SetDiskSource(m_pDisks);
    media->SetPlacer([dlg](int place) { return dlg->PagePlace(place); });
    QTabWidget* tabs = dlg->TabSheet();
    const int current = tabs->currentIndex();
    dlg->SetLeftPage(kPlaybackTab, playback);
    dlg->SetLeftPage(kMediaTab, media);
    // Put back before the currentChanged handler is connected, so this step does not reach the
    // control panel through it. An index of -1, Qt's value for no current tab, becomes 0.
    tabs->setCurrentIndex(current < 0 ? 0 : current);
    // The recorded pages show the playback controls without the camera pad.
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pDlg && (index == kPlaybackTab || index == kMediaTab)) m_pDlg->UpdateControlPanel(0);
    });
    m_pPlayback = playback;
    m_pMedia = media;
    const qreal dpr = dlg->devicePixelRatioF();
    const QPixmap drop = SkinArt::Picture(IDC_DROP_CURSOR, dpr);
    const QPixmap noDrop = SkinArt::Picture(IDC_NO_DROP_CURSOR, dpr);
    playback->SetDragCursors(drop, noDrop);
    media->SetDragCursors(drop, noDrop);
    playback->EnsureInitialised();
    media->EnsureInitialised();
    if (!dlg->GetFullPath().empty()) media->UpdateMediaTab();
}

// Without a controller, or with a result other than 1, the connection counts as failed.
bool CRecordedPagesLink::ConnectPlaybackUnit(int nBookIndex, const SearchStartTime& start, bool bEventPartition) {
    CLiveConnect* connect = m_Live.Controller();
    return connect && connect->ConnectPlaybackUnit(nBookIndex, start, bEventPartition) == 1;
}

void CRecordedPagesLink::DisconnectPlayback() {
    CLiveConnect* connect = m_Live.Controller();
    if (!connect) return;
    const int unit = connect->PlaybackUnit();
    // With a unit outside the array no disconnect is sent, but the streams are still closed below.
    if (unit >= 0 && static_cast<size_t>(unit) < m_Book.m_UnitRecArray.size()) {
        const UnitInfo& u = m_Book.m_UnitRecArray[static_cast<size_t>(unit)];
        connect->Cgi().SendDisconnect(unit, u.address, u.port);
    }
    connect->CloseAllLiveStreams();
}

void CRecordedPagesLink::OnSessionChanged() {
    // Told before the log-in has loaded the user's book: rebuilt once it is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Qt drops the queued call if this object is destroyed first. A page may also be gone
            // by now, hence the tests.
            if (m_pPlayback) m_pPlayback->InitPlaybackTree();
            if (m_pMedia) {
                m_pMedia->ClearTree();
                m_pMedia->UpdateMediaTab();
            }
        },
        Qt::QueuedConnection);
}

/*
 * Runs the motion search of the main window by keeping two sets of flags in step: the search state
 * here and the window's shared flags. A command typically fetches the engine, pulls the window's
 * flags, lets CMotionSearchCommands do the work, then pushes the flags back and refreshes the
 * commands' enabled state. Attach wires the screen adapter and the end-of-search message; the
 * commands themselves are registered at the window's first show. While the window is visible a
 * timer repeats the refresh, so changes made by playback are noticed as well.
 */
#include "app/ui/MotionSearchLink.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>

#include "app/ui/MainToolBar.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/CommandIds.h"
#include "platform/Messages.h"
#include "recorded/MultiReader.h"
#include "uikit/CommandTable.h"
#include "uikit/UiText.h"

namespace {
// Five refreshes of the command states a second (1000 / 200).
constexpr int kUpdateMs = 200;
constexpr int kStatusTextId = 1030;

// Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it
// back on every way out of the scope.
struct CWaitCursor {
    CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};
}  // namespace

CMotionSearchLink::CMotionSearchLink() {
    m_Update.setInterval(kUpdateMs);
    connect(&m_Update, &QTimer::timeout, this, [this] { UpdateCommands(); });
}

CMotionSearchLink::~CMotionSearchLink() = default;

void CMotionSearchLink::Attach(CMyPellamDlg& dlg) {
    m_pDlg = &dlg;
    // Made before the screen adapter, whose canPickResult rule uses it without a check.
    m_pCommands = std::make_unique<CMotionSearchCommands>(dlg.Playback(), *this);
    CSearchScreenAdapter::Rules rules;
    rules.canDrawArea = [this] {
        // CanSelectSearchArea is the window's own test, so both flag sets are brought into step
        // before it is asked.
        PullFlags();
        PushFlags();
        return m_pDlg && m_pDlg->CanSelectSearchArea();
    };
    rules.canPickResult = [this] {
        return m_pDlg && m_pCommands->CanPickResult(m_pDlg->GetViewMode(), m_pDlg->GetPlayState());
    };
    rules.hitCount = [this] { return m_State.HitCount(); };
    rules.hitTime = [this](int i) {
        SearchHit hit;
        // An index without a hit gives an empty text.
        return m_State.GetHit(i, hit) ? hit.strTimeText : std::string();
    };
    rules.addArea = [this](const MotionArea& a) {
        m_State.areas.push_back(a);
        UpdateCommands();
    };
    rules.playHit = [this](int hit) { PlaySearchHit(hit); };
    m_pScreen = std::make_unique<CSearchScreenAdapter>(dlg.VideoScreen(), std::move(rules));
    dlg.SetMessageHandler(WM_SEARCH_ENDED, [this](uintptr_t, intptr_t) { return OnSearchStopped(); });
    // The dialog's own parts are already gone when destroyed is sent, so the slot only stops the
    // timer and forgets the pointer; later calls then take their null checks.
    connect(&dlg, &QObject::destroyed, this, [this] {
        m_Update.stop();
        m_pDlg = nullptr;
    });
    dlg.installEventFilter(this);
}

bool CMotionSearchLink::eventFilter(QObject* watched, QEvent* event) {
    if (m_pDlg && watched == m_pDlg) {
        if (event->type() == QEvent::Show) {
            RegisterCommands();
            m_Update.start();
        } else if (event->type() == QEvent::Hide) {
            m_Update.stop();
        }
    }
    // Show and Hide are observed, not consumed: the dialog still gets them.
    return QObject::eventFilter(watched, event);
}

void CMotionSearchLink::RegisterCommands() {
    CCommandTable* table = m_pDlg ? m_pDlg->Commands() : nullptr;
    // The flag keeps later shows, such as a return from the tray, from adding the commands a
    // second time.
    if (!table || m_bRegistered) return;
    m_bRegistered = true;
    // The rule is copied into the update handler because that handler outlives this call; table is
    // used by reference only while the commands are being added.
    auto add = [&](int id, std::function<void()> run, std::function<bool()> rule) {
        // The toolbar made the action; it keeps its text and gets its handler here.
        QAction* a = table->Action(id);
        const QString text = a ? a->text() : CMainToolBar::TooltipText(id);
        table->Add(id, text, std::move(run), [this, rule](CCmdUI& ui) {
            PullFlags();
            PushFlags();
            ui.Enable(rule());
        });
    };
    auto canStart = [this] {
        // A raw disk has no file path to search: the start is refused there.
        return m_pDlg && m_pDlg->GetViewMode() != VIEW_RAW_DISK &&
               m_pCommands->CanStart(m_pDlg->GetViewMode(), m_pDlg->ScreenDivision(), m_pDlg->GetPlayState());
    };
    add(ID_SEARCH_START, [this] { StartMotionSearch(); }, canStart);
    // Same rule as Start but without the raw-disk exception, so areas can be cleared there too.
    add(ID_SEARCH_CLEAR_AREAS, [this] { OnClearSearchAreas(); }, [this] {
        return m_pDlg && m_pCommands->CanStart(m_pDlg->GetViewMode(), m_pDlg->ScreenDivision(),
                                               m_pDlg->GetPlayState());
    });
    add(ID_SEARCH_STOP, [this] { OnStopMotionSearch(); }, [this] { return m_pCommands->CanStop(); });
    add(ID_SEARCH_PREV_PAGE, [this] { OnPrevSearchPage(); }, [this] { return m_pCommands->CanPrev(); });
    add(ID_SEARCH_NEXT_PAGE, [this] { OnNextSearchPage(); }, [this] { return m_pCommands->CanNext(); });
}

// Sets the search owner at each fetch, since opening another recording can bring a new engine that
// does not know this object yet.
MultiReader* CMotionSearchLink::Reader() {
    MultiReader* r = m_pDlg ? m_pDlg->Playback().Reader() : nullptr;
    if (r) r->SetSearchOwner(this);
    return r;
}

// Must run before PushFlags, which overwrites the window's search-view flag: pushed first, a flag
// that playback had just cleared would be set again.
void CMotionSearchLink::PullFlags() {
    if (!m_pDlg) return;
    const MultiReader* r = m_pDlg->Playback().Reader();
    if (r != m_pLastReader) {
        // Another recording (or none): the old hits point into the old file.
        m_pLastReader = r;
        ClearSearchResults();
    }
    const bool mode = m_pDlg->m_bSearchView.load();
    // True in the state but false in the window means playback left the search view. That is
    // remembered until a pause, when the next Start becomes a new search.
    if (m_State.bSearchMode.load() && !mode) m_bPlayedSinceResults = true;
    m_State.bSearchMode.store(mode);
    // Pausing what a hit played is a transport command: the next Start is new.
    if (m_bPlayedSinceResults && !m_State.bSearching.load() && m_pDlg->GetPlayState() == PLAY_PAUSED) {
        // Cleared first, so one pause resets the search once and not at every timer tick.
        m_bPlayedSinceResults = false;
        OnPlaybackCommand();
    }
}

void CMotionSearchLink::PushFlags() {
    if (!m_pDlg) return;
    m_pDlg->m_bSearchRunning.store(m_State.bSearching.load());
    m_pDlg->m_bSearchView.store(m_State.bSearchMode.load());
}

void CMotionSearchLink::UpdateCommands() {
    CCommandTable* table = m_pDlg && m_bRegistered ? m_pDlg->Commands() : nullptr;
    if (!table) return;
    for (int id : {ID_SEARCH_START, ID_SEARCH_STOP, ID_SEARCH_CLEAR_AREAS, ID_SEARCH_PREV_PAGE, ID_SEARCH_NEXT_PAGE})
        table->Update(id);
}

int CMotionSearchLink::SensitivityPos() const {
    // Without a toolbar, list position 2 is used here and position 4 for the number of results.
    return m_pDlg && m_pDlg->ToolBar() ? m_pDlg->ToolBar()->SensitivityIndex() : 2;
}

int CMotionSearchLink::ResultsPos() const {
    return m_pDlg && m_pDlg->ToolBar() ? m_pDlg->ToolBar()->MaxResultsIndex() : 4;
}

// Reader comes first so that the engine knows its owner before the search begins; the flags are
// pushed afterwards so that menu and cursor follow the new state at once.
void CMotionSearchLink::StartMotionSearch() {
    if (!m_pDlg) return;
    MultiReader* r = Reader();
    PullFlags();
    CWaitCursor wait;
    m_pCommands->StartMotionSearch(r, SensitivityPos(), ResultsPos());
    PushFlags();
    UpdateCommands();
}

void CMotionSearchLink::OnNextSearchPage() {
    if (!m_pDlg) return;
    MultiReader* r = Reader();
    PullFlags();
    CWaitCursor wait;
    m_pCommands->OnNextSearchPage(r, SensitivityPos(), ResultsPos());
    PushFlags();
    UpdateCommands();
}

void CMotionSearchLink::OnPrevSearchPage() {
    if (!m_pDlg) return;
    MultiReader* r = Reader();
    PullFlags();
    CWaitCursor wait;
    m_pCommands->OnPrevSearchPage(r, SensitivityPos(), ResultsPos());
    PushFlags();
    UpdateCommands();
}

void CMotionSearchLink::OnStopMotionSearch() {
    m_pCommands->OnStopMotionSearch();
    PushFlags();
    UpdateCommands();
}

void CMotionSearchLink::OnClearSearchAreas() {
    m_pCommands->OnClearSearchAreas(Reader());
    UpdateCommands();
}

void CMotionSearchLink::OnSearchResults() {
    if (!m_pDlg) return;
    MultiReader* r = Reader();
    PullFlags();
    CWaitCursor wait;
    m_pCommands->OnSearchResults(r);
    PushFlags();
    UpdateCommands();
}

intptr_t CMotionSearchLink::OnSearchStopped() {
    // The message counts as handled even when the window is gone.
    if (!m_pDlg) return 1;
    // The engine plays a hit from the window's list.
    m_pDlg->Playback().SetSearchHits(m_State.Hits());
    const intptr_t result = m_pCommands->OnSearchStopped();
    PushFlags();
    UpdateCommands();
    return result;
}

void CMotionSearchLink::PlaySearchHit(int hit) {
    MultiReader* r = Reader();
    if (!r) return;
    // The engine needs the current hits before it is told to play one by its index.
    m_pDlg->Playback().SetSearchHits(m_State.Hits());
    m_pCommands->PlaySearchHit(r, hit);
    // Playing a hit can clear the window's search-view flag, so it is pulled again after the
    // command and not before it.
    PullFlags();
    PushFlags();
    UpdateCommands();
}

// PullFlags calls this when the engine changes, so it must not call PullFlags itself. The engine's
// copy of the list is emptied too, or it would keep hits the state no longer has.
void CMotionSearchLink::ClearSearchResults() {
    OnPlaybackCommand();
    m_State.bHasSearchResults.store(false);
    m_State.ClearHits();
    if (m_pDlg) m_pDlg->Playback().SetSearchHits({});
    m_bPlayedSinceResults = false;
}

void CMotionSearchLink::RedrawSearchAreas() {
    if (m_pScreen) m_pScreen->DrawSearchAreas(m_State.areas);
}

// Sets the search back to its beginning but leaves hits and areas alone; ClearSearchResults is the
// one that drops the hits.
void CMotionSearchLink::OnPlaybackCommand() {
    m_State.bNewSearch.store(true);
    m_State.nNextPageStart.store(0);
    m_State.nSearchPage.store(0);
}

int CMotionSearchLink::GetChannelOrder() const {
    return m_pDlg ? m_pDlg->m_nSelectedChannel.load() : 0;
}

// Queued to this object's thread, where the label may be touched. The window is checked inside the
// queued call because it can go away between posting and running.
void CMotionSearchLink::ShowSearchStatus(SearchStatus status) {
    // The jobs call it from the engine's worker.
    QMetaObject::invokeMethod(
        this,
        [this, status] {
            if (!m_pDlg) return;
            if (auto* label = qobject_cast<QLabel*>(m_pDlg->Control(kStatusTextId)))
                label->setText(LoadText(SearchStatusTextId(status)));
        },
        Qt::QueuedConnection);
}

// No thread change is needed here: the dialog's own method moves the call to the window's thread.
void CMotionSearchLink::EnablePositionSlider(bool enable) {
    if (m_pDlg) m_pDlg->EnablePositionSlider(enable);
}

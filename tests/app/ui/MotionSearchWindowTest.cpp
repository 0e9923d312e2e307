// The motion search in the main window, end to end: a recording with motion in
// one known area and time range is open and paused in a single-cell view, the
// area is drawn with the mouse, the search starts from its command, the hits
// are paged as thumbnails and a double click on one plays it.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <fstream>

#include "app/MyPellamApp.h"
#include "app/ui/MainToolBar.h"
#include "app/ui/MotionSearchLink.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/CommandIds.h"
#include "platform/DataFiles.h"
#include "recorded/ClipFile.h"
#include "recorded/MultiReader.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/UseLanguage.h"
#include "tools/recgen/MotionScene.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

namespace {

struct CLanguageBack {
    ~CLanguageBack() { CStringTable::Current().UseEnglish(); }
};

// The square's range of places in picture pixels, as a screen rectangle.
QRect SquareOnScreen(const MotionSceneSpec& s, const QWidget& screen) {
    const int w = screen.width(), h = screen.height() - 16;
    const int x0 = s.nSquareX - 8, x1 = s.nSquareX + 192 + 8;
    const int y0 = s.nSquareY - 8, y1 = s.nSquareY + 64 + 8;
    return QRect(QPoint(x0 * w / 704, 16 + y0 * h / 236), QPoint(x1 * w / 704, 16 + y1 * h / 236));
}

void Drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

QPoint ResultCentre(CMyPellamDlg& dlg, int cells, int k) {
    const int n = CScreenLayout::CellsPerRow(cells);
    const CellRect r = dlg.VideoScreen().GetCellRect(n, k / n, k % n);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool Enabled(CMyPellamDlg& dlg, int id) {
    dlg.Commands()->Update(id);
    return dlg.Commands()->Action(id)->isEnabled();
}

std::vector<std::string> HitTimes(const CMotionSearchState& st) {
    std::vector<std::string> t;
    for (const SearchHit& h : st.Hits()) t.push_back(h.strTimeText);
    return t;
}

struct SearchWindow : ::testing::Test {
    SearchWindow() {
        UiApp();
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { m_Boxes.push_back(t); });
    }
    CWindowTestGuard m_Guard;
    CLanguageBack m_Language;
    std::vector<QString> m_Boxes;

    // Runs a search command and waits for the end message to be handled.
    void RunSearch(CMyPellamDlg& dlg, CMotionSearchLink& search, int command) {
        ASSERT_TRUE(dlg.Commands()->Execute(command)) << command;
        ASSERT_TRUE(WaitUntil([&] {
            return !search.SearchState().bSearching.load() && !dlg.Playback().Reader()->IsWorkerRunning() &&
                   dlg.VideoScreen().GetDivision() == 1;
        }));
        QApplication::processEvents();
    }
};

TEST_F(SearchWindow, AreaDrawnByMouseFindsTheMovingSecondsPagesAndPlaysAHit) {
    // The square moves during seconds 2..15 of channel 0; channel 1 moves all the time.
    MotionSceneSpec spec;
    spec.nSeconds = 20;
    spec.nFirstMoving = 2;
    spec.nLastMoving = 16;
    const std::vector<uint8_t> bytes = MakeMotionSceneBlockFile(spec);
    ASSERT_FALSE(bytes.empty());
    const std::string path = JoinPath(UiTestRoot(), "motion-scene.602");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Hits only where the square moved, one a second, later than any before.
    auto inMovingRange = [&](const std::vector<std::string>& times, const std::string& after) {
        std::string last = after;
        for (const std::string& t : times) {
            if (t <= last) return false;
            if (t < TimeTextFromSeconds(spec.dwStartSeconds + uint32_t(spec.nFirstMoving))) return false;
            if (t >= TimeTextFromSeconds(spec.dwStartSeconds + uint32_t(spec.nLastMoving))) return false;
            last = t;
        }
        return true;
    };
    QDir grabs(QStringLiteral(QDVR_GRAB_DIR));
    grabs.mkpath(".");

    for (std::string lang : {"English", "Korean"}) {
        SCOPED_TRACE(lang);
        UseLanguage(lang);
        m_Boxes.clear();
        CSettingsStore settings(JoinPath(UiTestRoot(), "search-" + lang + ".ini"));
        CMyPellamApp app(settings, ResourceDirectory());
        // The link outlives the window, as in the program.
        CMotionSearchLink search;
        auto dlg = std::make_unique<CMyPellamDlg>(app);
        search.Attach(*dlg);
        ASSERT_TRUE(dlg->OnInitDialog());
        dlg->resize(1026, 744);
        dlg->show();
        ASSERT_TRUE(WaitUntil([&] { return dlg->StartupLoginCount() == 1; }));
        CVideoScreen& screen = dlg->VideoScreen();
        QWidget* w = dlg->Screen();

        // What opening the recording and pausing it in a single-cell view leaves.
        dlg->Playback().SetReader(
            std::make_unique<MultiReader>(path, &dlg->Playback(), false, 1610, int64_t(bytes.size())));
        MultiReader* reader = dlg->Playback().Reader();
        dlg->m_nViewMode = VIEW_LOCAL_FILE;
        dlg->m_nPlayState = PLAY_FORWARD;
        dlg->SetSelectedChannel(0);
        screen.SetImageFormat(1610, 0);
        screen.SetDivision(1, 1);
        screen.InitPlaybackScreen(0);
        ASSERT_TRUE(reader->StartFile1610Playback(-1));
        // Paused once the first picture is up, as the Pause button does.
        ASSERT_TRUE(WaitUntil([&] {
            const QImage img = screen.CopyScreenImage();
            return (img.pixel(w->width() / 2, 40) & 0xFFFFFFu) != 0;
        }));
        dlg->m_nPlayState = PLAY_PAUSED;
        reader->ShowPausedFrame();

        // No area yet: the start says so and nothing runs.
        ASSERT_TRUE(Enabled(*dlg, ID_SEARCH_START));
        EXPECT_FALSE(Enabled(*dlg, ID_SEARCH_STOP));
        EXPECT_FALSE(Enabled(*dlg, ID_SEARCH_NEXT_PAGE));
        ASSERT_TRUE(dlg->Commands()->Execute(ID_SEARCH_START));
        ASSERT_TRUE(WaitUntil([&] { return !m_Boxes.empty(); }));
        EXPECT_EQ(m_Boxes.back(), LoadText(IDS_DEFINE_SEARCH_AREA));
        EXPECT_FALSE(search.SearchState().bSearching.load());

        // Four areas are too many: the start says so and erases them all. A
        // band dragged up into the date strip ends below it.
        for (int k = 0; k < 4; ++k) Drag(w, QPoint(500 + 40 * k, 300), QPoint(530 + 40 * k, k == 0 ? 2 : 340));
        ASSERT_EQ(search.SearchState().areas.size(), 4u);
        EXPECT_EQ(search.SearchState().areas[0].top, 16);
        EXPECT_EQ(search.SearchState().areas[0].bottom, 300);
        m_Boxes.clear();
        ASSERT_TRUE(dlg->Commands()->Execute(ID_SEARCH_START));
        ASSERT_TRUE(WaitUntil([&] { return !m_Boxes.empty(); }));
        EXPECT_EQ(m_Boxes.back(), LoadText(IDS_TOO_MANY_AREAS));
        EXPECT_TRUE(search.SearchState().areas.empty());
        EXPECT_FALSE(search.SearchState().bSearching.load());

        // A band of 10 x 10 pixels is no area; one over the square's places is.
        const QRect square = SquareOnScreen(spec, *w);
        Drag(w, square.center(), square.center() + QPoint(10, 10));
        EXPECT_TRUE(search.SearchState().areas.empty());
        Drag(w, square.topLeft(), square.bottomRight());
        ASSERT_EQ(search.SearchState().areas.size(), 1u);
        const MotionArea a = search.SearchState().areas[0];
        EXPECT_EQ(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)), square);
        const std::string areaPng = JoinPath(QDVR_GRAB_DIR, "search-area-" + lang + ".png");
        EXPECT_TRUE(dlg->grab().save(QString::fromStdString(areaPng)));

        // Four results a page, searched from the command.
        dlg->ToolBar()->List(CMainToolBar::kMaxResultsId)->setCurrentIndex(0);
        m_Boxes.clear();
        RunSearch(*dlg, search, ID_SEARCH_START);
        const auto page1 = HitTimes(search.SearchState());
        EXPECT_EQ(page1.size(), 4u);
        EXPECT_TRUE(inMovingRange(page1, ""));
        EXPECT_TRUE(m_Boxes.empty());
        EXPECT_EQ(qobject_cast<QLabel*>(dlg->Control(1030))->text(), LoadText(IDS_SEARCH_STOPPED));
        // The results are up: no new start or erase, a next page, no previous one.
        EXPECT_FALSE(Enabled(*dlg, ID_SEARCH_START));
        EXPECT_FALSE(Enabled(*dlg, ID_SEARCH_CLEAR_AREAS));
        EXPECT_TRUE(Enabled(*dlg, ID_SEARCH_NEXT_PAGE));
        EXPECT_FALSE(Enabled(*dlg, ID_SEARCH_PREV_PAGE));
        EXPECT_TRUE(dlg->m_bSearchView.load());
        const std::string resultsPng = JoinPath(QDVR_GRAB_DIR, "search-results-" + lang + ".png");
        EXPECT_TRUE(dlg->grab().save(QString::fromStdString(resultsPng)));

        // Next, Previous, Next: page 2 is the same both times; hits only where it moved.
        RunSearch(*dlg, search, ID_SEARCH_NEXT_PAGE);
        const auto page2 = HitTimes(search.SearchState());
        EXPECT_EQ(page2.size(), 4u);
        ASSERT_FALSE(page1.empty());
        EXPECT_TRUE(inMovingRange(page2, page1.back()));
        // No moving second between the pages is lost.
        for (uint32_t sec = 0; sec < uint32_t(spec.nSeconds); ++sec) {
            if (TimeTextFromSeconds(spec.dwStartSeconds + sec) == page1.back()) {
                EXPECT_EQ(page2.front(), TimeTextFromSeconds(spec.dwStartSeconds + sec + 1));
            }
        }
        EXPECT_TRUE(Enabled(*dlg, ID_SEARCH_PREV_PAGE));
        RunSearch(*dlg, search, ID_SEARCH_PREV_PAGE);
        EXPECT_EQ(HitTimes(search.SearchState()), page1);
        EXPECT_FALSE(Enabled(*dlg, ID_SEARCH_PREV_PAGE));
        RunSearch(*dlg, search, ID_SEARCH_NEXT_PAGE);
        EXPECT_EQ(HitTimes(search.SearchState()), page2);

        // A click selects a thumbnail; a double click plays from its hit.
        QTest::mouseClick(w, Qt::LeftButton, {}, ResultCentre(*dlg, 4, 1));
        EXPECT_EQ(search.Screen()->SelectedResult(), 1);
        const std::string selectedPng = JoinPath(QDVR_GRAB_DIR, "search-selected-" + lang + ".png");
        EXPECT_TRUE(dlg->grab().save(QString::fromStdString(selectedPng)));
        const std::vector<SearchHit> hits = search.SearchState().Hits();
        ASSERT_EQ(hits.size(), 4u);
        const uint32_t before = reader->GetCurBlockOffset();
        QTest::mouseDClick(w, Qt::LeftButton, {}, ResultCentre(*dlg, 4, 2));
        EXPECT_EQ(dlg->GetPlayState(), PLAY_FORWARD);
        EXPECT_EQ(screen.GetDivision(), 1);
        EXPECT_FALSE(dlg->m_bSearchView.load()) << "a playback start leaves the results";
        // The playback begins in the hit's block (the ring lets it read a little
        // ahead), not at the start of the file.
        ASSERT_LT(before, hits[2].nPositionA);
        ASSERT_TRUE(WaitUntil([&] { return reader->GetCurBlockOffset() != before; }));
        const uint32_t first = reader->GetCurBlockOffset();
        EXPECT_GE(first, hits[2].nPositionA);
        EXPECT_LE(first, hits[2].nPositionA + 2u * 131072u);
        SearchHit played;
        ASSERT_TRUE(dlg->Playback().GetSearchHit(2, played));
        EXPECT_EQ(played.nPositionB, hits[2].nPositionB);
        dlg->m_nPlayState = PLAY_STOPPED;
        reader->KillThread();

        // Search Results draws the same hits again over the single cell.
        search.OnSearchResults();
        EXPECT_EQ(dlg->GetPlayState(), PLAY_SMART_SEARCH);
        EXPECT_TRUE(dlg->m_bSearchView.load());
        EXPECT_EQ(screen.GetDivision(), 1);
        QApplication::processEvents();
        EXPECT_EQ(qobject_cast<QLabel*>(dlg->Control(1030))->text(), LoadText(IDS_SEARCH_RESULTS));
        const QImage again = screen.CopyScreenImage();
        for (int k = 0; k < 4; ++k) EXPECT_NE(again.pixel(ResultCentre(*dlg, 4, k)) & 0xFFFFFFu, 0u) << k;
        EXPECT_TRUE(m_Boxes.empty());

        // Another recording: the old hits point into the old file and are gone.
        dlg->Playback().SetReader(
            std::make_unique<MultiReader>(path, &dlg->Playback(), false, 1610, int64_t(bytes.size())));
        EXPECT_FALSE(Enabled(*dlg, ID_SEARCH_NEXT_PAGE));
        EXPECT_EQ(search.SearchState().HitCount(), 0);
        EXPECT_FALSE(dlg->Playback().GetSearchHit(0, played));
        // A raw disk gives no file to search.
        dlg->m_nViewMode = VIEW_RAW_DISK;
        dlg->m_nPlayState = PLAY_PAUSED;
        dlg->m_bSearchView = false;
        EXPECT_FALSE(Enabled(*dlg, ID_SEARCH_START));
        dlg->m_nViewMode = VIEW_LOCAL_FILE;
        EXPECT_TRUE(Enabled(*dlg, ID_SEARCH_START));

        dlg->close();
        dlg.reset();
    }
}

}  // namespace

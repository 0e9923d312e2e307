/*
 * Checks the main window's geometry and a few small decisions as plain arithmetic, without opening
 * a window. computeLayout turns a client size and a language into a table of rectangles looked up
 * by control id, and EventListRect places the event list for the live or the playback tab. Fixed
 * numbers pin one client size, while relations such as "inside" and "apart" are checked at several
 * sizes. The remaining tests cover the guards for splitting, full screen, the smallest window size
 * and the pad.
 */
#include <gtest/gtest.h>

#include "app/MainLayout.h"

namespace {
// The strict comparisons let neighbours share an edge: a rectangle ending at x = 10 does not
// overlap one starting at x = 10. The screen and the strip below it rely on this.
bool Overlap(const LayoutRect& a, const LayoutRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// Equal edges still count as inside, so a control may fill its container completely.
bool Inside(const LayoutRect& inner, const LayoutRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
}  // namespace

TEST(MainLayout, ExampleClientArea) {
    MainLayout l = computeLayout(1000, 700, "English");
    EXPECT_EQ(l.Of(1115), (LayoutRect{2, 24, 788, 563}));
    EXPECT_EQ(l.Of(LAYOUT_SHEET), (LayoutRect{789, 24, 210, 446}));
    // Six buttons, 29 wide at a step of 30, leave one free pixel between neighbours: the first
    // starts at 806, the last at 956.
    int x = 806;
    for (int id = 1072; id <= 1077; ++id, x += 30) EXPECT_EQ(l.Of(id), (LayoutRect{x, 507, 29, 29})) << id;
    EXPECT_EQ(l.Of(1261), (LayoutRect{2, 632, 561, 68}));
    EXPECT_EQ(l.Of(LAYOUT_TOOLBAR).w, 1000);
    // The height stays the marker kOwnSize and is not a computed number, so it must be replaced
    // before any arithmetic on it.
    EXPECT_EQ(l.Of(LAYOUT_TOOLBAR).h, kOwnSize);
    EXPECT_EQ(l.Of(1043), (LayoutRect{18, 594, 537, 18}));
    // An unknown id gives an empty rectangle and no error, so a mistyped id shows up only through
    // its zeros.
    EXPECT_EQ(l.Of(12345), LayoutRect{});
}

TEST(MainLayout, RussianRaisesThePageTrees) {
    MainLayout en = computeLayout(1000, 700, "English");
    MainLayout ru = computeLayout(1000, 700, "Russian");
    // Only the exact value counts.
    MainLayout ruLower = computeLayout(1000, 700, "russian");
    for (int id : {LAYOUT_LIVE_TREE, LAYOUT_PLAYBACK_TREE, LAYOUT_MEDIA_TREE}) {
        // The top stays and the height shrinks by 16, so the lower edge moves up: the live tree
        // goes from 398 to 382.
        EXPECT_EQ(en.Of(id).h - ru.Of(id).h, 16) << id;
        EXPECT_EQ(en.Of(id).y, ru.Of(id).y);
        EXPECT_EQ(ruLower.Of(id), en.Of(id));
    }
    // Both trees end at 400 (2 + 398 and 52 + 348); the playback tree only starts 50 lower.
    EXPECT_EQ(en.Of(LAYOUT_LIVE_TREE), (LayoutRect{0, 2, 199, 398}));
    EXPECT_EQ(en.Of(LAYOUT_PLAYBACK_TREE), (LayoutRect{0, 52, 199, 348}));
    EXPECT_EQ(en.Of(1115), ru.Of(1115));
}

TEST(MainLayout, EventListFollowsTheTab) {
    // Live: from the strip's top to panel 1280's right edge minus 12.
    EXPECT_EQ(EventListRect(1000, 700, false), (LayoutRect{2, 587, 776, 98}));
    // Playback: under the strip, as wide as panel 1280's left edge.
    EXPECT_EQ(EventListRect(1000, 700, true), (LayoutRect{2, 617, 555, 68}));
    // The same places again, tied to the table so that the two cannot drift apart. The strip
    // starts at 587 and is 30 high, which puts the playback list at 617; both lists end at 685.
    MainLayout l = computeLayout(1000, 700, "");
    const LayoutRect strip = l.Of(1279), panel = l.Of(1280);
    EXPECT_EQ(EventListRect(1000, 700, true).y, strip.y + strip.h);
    EXPECT_EQ(EventListRect(1000, 700, false).y, strip.y);
    EXPECT_EQ(EventListRect(1000, 700, false).w, panel.x + panel.w - 12);
    EXPECT_EQ(EventListRect(1000, 700, true).w, panel.x);
}

// At the sizes the window can take: everything inside the client area, and
// the groups that must not touch apart. The screen and the sheet share one
// column in the table (the sheet's border), so they are checked as such.
TEST(MainLayout, ControlsInsideAndApartAtWindowSizes) {
    for (auto [W, H] : {std::pair{1010, 680}, std::pair{1600, 940}, std::pair{1920, 1050}}) {
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        MainLayout l = computeLayout(W, H, "English");
        const LayoutRect client{0, 0, W, H};
        for (const LayoutEntry& e : l.entries) {
            // The <= test relies on the numeric order of the ids. A new id at or below
            // LAYOUT_LIVE_TREE would drop out of this check without notice.
            if (e.nId == LAYOUT_TAB_STRIP || e.nId <= LAYOUT_LIVE_TREE || e.nId == LAYOUT_DATE_PICKER ||
                e.nId == LAYOUT_TIME_PICKER)
                continue;  // sheet or page coordinates
            LayoutRect r = e.rc;
            // With the marker replaced by 1, such a control is checked for its starting corner
            // only.
            if (r.w == kOwnSize) r.w = 1;
            if (r.h == kOwnSize) r.h = 1;
            EXPECT_TRUE(Inside(r, client)) << e.nId;
        }
        const LayoutRect screen = l.Of(1115), sheet = l.Of(LAYOUT_SHEET);
        EXPECT_EQ(screen.x + screen.w - sheet.x, 1);
        // The screen's lower edge meets the strip's top with no gap, which the overlap check below
        // still accepts.
        EXPECT_EQ(screen.y + screen.h, l.Of(1279).y);
        for (int id : {1131, 1280, 1279, 1261}) EXPECT_FALSE(Overlap(screen, l.Of(id))) << id;
        EXPECT_FALSE(Overlap(sheet, l.Of(1131)));
        // The live list starts at the strip's own top and covers it, so only the playback list is
        // checked against the strip.
        EXPECT_FALSE(Overlap(EventListRect(W, H, false), l.Of(1131)));
        EXPECT_FALSE(Overlap(EventListRect(W, H, true), l.Of(1279)));
        EXPECT_TRUE(Inside(l.Of(1043), l.Of(1279)));
        // Buttons of each panel lie inside it and apart from each other.
        std::vector<int> pad{1072, 1073, 1074, 1075, 1076, 1077, 1187, 1188, 1189, 1190, 1298,
                             1192, 1193, 1197, 1191, 1196, 1195, 1275, 1259, 1260, 1262};
        std::vector<int> play{1271, 1078, 7, 4, 1071};
        for (auto* group : {&pad, &play}) {
            // The address of the group picks the panel its buttons belong to.
            const LayoutRect panel = l.Of(group == &pad ? 1131 : 1280);
            for (size_t i = 0; i < group->size(); ++i) {
                LayoutRect a = l.Of((*group)[i]);
                // Here 18 replaces the marker, where 1 served above: the buttons need a real
                // height to be tested against each other.
                if (a.h == kOwnSize) a.h = 18;
                EXPECT_TRUE(Inside(a, panel)) << (*group)[i];
                // Starting at i + 1 visits each pair once and keeps a button from being compared
                // with itself: 210 pairs for the 21 pad buttons.
                for (size_t j = i + 1; j < group->size(); ++j) {
                    LayoutRect b = l.Of((*group)[j]);
                    if (b.h == kOwnSize) b.h = 18;
                    EXPECT_FALSE(Overlap(a, b)) << (*group)[i] << " " << (*group)[j];
                }
            }
        }
    }
}

TEST(MainLayout, SplitGuardsAndFollowUps) {
    struct Case {
        int n;
        SplitFacts facts;
        SplitAction want;
    };
    const SplitFacts idle{};
    // The session facts below are variations of a few base cases, each changing one thing, so that
    // a different result can be traced to that change.
    SplitFacts live{false, 16, VIEW_LIVE, true, false, false};
    SplitFacts local{false, 16, VIEW_LOCAL_FILE, true, true, true};
    SplitFacts localNoEngine = local;
    // Differs from local only in the engine, so the loss of the third flag in its row is due to
    // that alone.
    localNoEngine.bHasEngine = false;
    SplitFacts remote{false, 16, VIEW_REMOTE_PLAYBACK, true, false, false};
    SplitFacts searching = live;
    searching.bSearchRunning = true;
    SplitFacts liveIdle{false, 4, VIEW_LIVE, false, false, false};
    // An empty action means that nothing happens. Only live rows get 36 or 64; the local and
    // remote rows asking for these are turned down, as is the unsupported count 5. The second flag
    // appears only for a live view with its fourth fact set, the third only for a local file with
    // an engine. A running search blocks even a split into 4.
    const Case cases[] = {
        {4, idle, {true, false, false}},
        {16, idle, {}},  // already shown
        {36, idle, {}},  // not live
        {64, local, {}},
        {36, remote, {}},
        {64, live, {true, true, false}},
        {1, live, {true, true, false}},
        {9, local, {true, false, true}},
        {9, localNoEngine, {true, false, false}},
        {4, remote, {true, false, false}},
        {4, searching, {}},
        {36, liveIdle, {true, false, false}},
        {5, idle, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecideSplit(c.n, c.facts), c.want) << c.n << " mode " << c.facts.viewMode;
}

TEST(MainLayout, FullScreenGuardsAndSizes) {
    EXPECT_TRUE(FullScreenRefused(PLAY_SMART_SEARCH));
    // Refusal and the command's state are separate rules: a paused view is not refused, yet its
    // command is gray.
    EXPECT_FALSE(FullScreenRefused(PLAY_PAUSED));
    EXPECT_FALSE(FullScreenCommandEnabled(PLAY_PAUSED));
    EXPECT_FALSE(FullScreenCommandEnabled(PLAY_SMART_SEARCH));
    EXPECT_TRUE(FullScreenCommandEnabled(PLAY_FORWARD));
    EXPECT_TRUE(FullScreenCommandEnabled(PLAY_STOPPED));
    int w = 640, h = 480;
    // Each side is raised to its minimum separately, in place: 640 x 480 becomes 1026 x 744, while
    // a height of 900 is kept although the width beside it is replaced.
    ClampWindowSize(w, h);
    EXPECT_EQ(w, 1026);
    EXPECT_EQ(h, 744);
    w = 0, h = 900;
    ClampWindowSize(w, h);
    EXPECT_EQ(w, 1026);
    EXPECT_EQ(h, 900);
    // Both conditions are needed, the flag and the -1; the next two lines break one at a time.
    EXPECT_TRUE(PadEnabled(true, -1));
    EXPECT_FALSE(PadEnabled(true, 2));
    EXPECT_FALSE(PadEnabled(false, -1));
}

/*
 * Turns a client size, a tab choice or a player state into plain answers: rectangles, id lists and
 * decisions that the window then carries out. computeLayout builds the whole table in one pass,
 * and MainLayout::Of looks a single place up in it by id. The event list is not in that table,
 * because its place depends on the chosen tab as well as on the size. Apart from two constant id
 * lists nothing is kept between calls, so the same arguments give the same answer.
 */
#include "app/MainLayout.h"

#include <algorithm>

// Linear search in which the first match wins. An unknown id gives a width and height of 0, which
// is not the same as kOwnSize (-1).
LayoutRect MainLayout::Of(int id) const {
    for (const LayoutEntry& e : entries)
        if (e.nId == id) return e.rc;
    return {};
}

// With H = 744, B is 444, or 428 for Russian, so the live tree is 442 or 426 high. Sizes are not
// clamped here: a W below 650 would make the width of 1177 negative.
MainLayout computeLayout(int W, int H, const std::string& language) {
    // Bottom of the page trees: sheet height minus 46, minus 62 for the
    // longer Russian texts.
    const int B = language == "Russian" ? H - 316 : H - 300;
    constexpr int own = kOwnSize;
    MainLayout l;
    // Places written from W or H keep their distance to the right or bottom edge. Controls in one
    // group share the same offsets, so move them together.
    l.entries = {
        {1118, {0, 22, W, 2}},
        {1115, {2, 24, W - 212, H - 137}},
        {LAYOUT_SHEET, {W - 211, 24, 210, H - 254}},
        {LAYOUT_TAB_STRIP, {2, 0, 207, H - 254}},
        {LAYOUT_TOOLBAR, {0, 0, W, own}},
        {LAYOUT_LIVE_TREE, {0, 2, 199, B - 2}},
        {LAYOUT_MEDIA_TREE, {0, 2, 199, B - 2}},
        {LAYOUT_PLAYBACK_TREE, {0, 52, 199, B - 52}},
        {LAYOUT_DATE_PICKER, {0, 2, 98, 20}},
        {LAYOUT_TIME_PICKER, {100, 2, 98, 20}},
        {1131, {W - 208, H - 227, 204, 224}},
        {1280, {W - 445, H - 112, 233, 86}},
        {1072, {W - 194, H - 193, 29, 29}},
        {1073, {W - 164, H - 193, 29, 29}},
        {1074, {W - 134, H - 193, 29, 29}},
        {1075, {W - 104, H - 193, 29, 29}},
        {1076, {W - 74, H - 193, 29, 29}},
        {1077, {W - 44, H - 193, 29, 29}},
        {1177, {220, H - 35, W - 650, own}},
        {1278, {2, H - 113, 16, 30}},
        {1279, {18, H - 113, W - 445, 30}},
        {1043, {18, H - 106, W - 463, 18}},
        {1261, {2, H - 68, W - 439, 68}},
        {1271, {W - 386, H - 107, 160, own}},
        {1078, {W - 390, H - 67, 42, 22}},
        {7, {W - 348, H - 67, 41, 22}},
        {4, {W - 307, H - 67, 42, 22}},
        {1071, {W - 265, H - 67, 44, 22}},
        {1030, {235, H - 77, own, own}},
        {1187, {W - 190, H - 147, 16, 16}},
        {1188, {W - 127, H - 147, 16, 16}},
        {1189, {W - 190, H - 121, 16, 16}},
        {1190, {W - 127, H - 121, 16, 16}},
        {1298, {W - 172, H - 121, 44, 17}},
        {1192, {W - 190, H - 94, 16, 16}},
        {1193, {W - 127, H - 94, 16, 16}},
        {1197, {W - 95, H - 121, 14, 17}},
        {1191, {W - 67, H - 148, 15, 15}},
        {1196, {W - 39, H - 121, 14, 16}},
        {1195, {W - 67, H - 93, 15, 15}},
        {1275, {W - 192, H - 45, 44, 22}},
        {1259, {W - 145, H - 45, 42, 23}},
        {1260, {W - 100, H - 45, 43, 23}},
        {1262, {W - 55, H - 45, 43, 23}},
    };
    return l;
}

// Both places end at H - 15. The playback one starts 30 lower, which is exactly the height of
// strip 1279.
LayoutRect EventListRect(int W, int H, bool playbackTab) {
    // Playback: below strip 1279, as wide as panel 1280's left edge.
    // Live: from the strip's top to panel 1280's right edge minus 12.
    if (playbackTab) return {2, H - 83, W - 445, 68};
    return {2, H - 113, W - 224, 98};
}

const std::vector<int>& PlaybackControlIds() {
    static const std::vector<int> ids{1043, 1278, 1279, 1280, 1271, 1071, 1078, 7, 4};
    return ids;
}

const std::vector<int>& PadControlIds() {
    static const std::vector<int> ids{1187, 1188, 1189, 1190, 1191, 1195, 1197,
                                      1196, 1192, 1193, 1259, 1260, 1262, 1275};
    return ids;
}

// Only the lowest permission bit counts: 3 allows the pad, 6 does not.
bool PadEnabled(bool padArgument, int unitPermission) {
    return padArgument && (unitPermission & 1) != 0;
}

bool IsSplitDivision(int n) {
    return n == 1 || n == 4 || n == 9 || n == 16 || n == 36 || n == 64;
}

// A refusal returns the default action with all flags false. 9 cells in live view with playback
// active gives bApply and bResetChannelRequests; 36 cells in local playback gives nothing.
SplitAction DecideSplit(int n, const SplitFacts& f) {
    SplitAction a;
    if (!IsSplitDivision(n) || f.bSearchRunning || f.nCurrentDivision == n) return a;
    // 36 and 64 cells are for live view only.
    if (n > 16 && f.viewMode != VIEW_LIVE) return a;
    a.bApply = true;
    if (f.bPlaybackActive) {
        if (f.viewMode == VIEW_LIVE)
            a.bResetChannelRequests = true;
        else if (f.bLocalPlayback && f.bHasEngine)
            a.bResetFrameRing = true;
    }
    return a;
}

bool FullScreenRefused(PlayState state) {
    return state == PLAY_SMART_SEARCH;
}

bool FullScreenCommandEnabled(PlayState state) {
    return state != PLAY_PAUSED && state != PLAY_SMART_SEARCH;
}

// Each side grows on its own and there is no upper limit: 1920 x 600 becomes 1920 x 744.
void ClampWindowSize(int& width, int& height) {
    width = std::max(width, kMinWindowWidth);
    height = std::max(height, kMinWindowHeight);
}

#pragma once
// Where the main window's controls go for a client area of W x H, which
// controls the Live tab and the playback tabs show, what a split button
// does in each state, and which window sizes are kept. Plain logic: the
// window only applies the answers.
#include <string>
#include <vector>

#include "platform/PlayState.h"
#include "platform/ViewMode.h"

struct LayoutRect {
    int x = 0;
    int y = 0;
    int w = 0;  // kOwnSize: the control keeps its current width
    int h = 0;  // kOwnSize: the control keeps its current height
    bool operator==(const LayoutRect&) const = default;
};

// Places that are not dialog controls of their own.
enum LayoutPlace : int {
    LAYOUT_SHEET = -1,
    LAYOUT_TAB_STRIP = -2,  // sheet coordinates
    LAYOUT_TOOLBAR = -3,
    LAYOUT_LIVE_TREE = -4,      // page coordinates
    LAYOUT_PLAYBACK_TREE = -5,  // page coordinates
    LAYOUT_MEDIA_TREE = -6,     // page coordinates
    LAYOUT_DATE_PICKER = 1024,  // page coordinates
    LAYOUT_TIME_PICKER = 1023,  // page coordinates
};

struct LayoutEntry {
    int nId;
    LayoutRect rc;
};

inline constexpr int kOwnSize = -1;
inline constexpr int kMinWindowWidth = 1026;
inline constexpr int kMinWindowHeight = 744;

struct MainLayout {
    std::vector<LayoutEntry> entries;
    // The entry of a control or place; a zero rectangle when it has none.
    LayoutRect Of(int id) const;
};

// The layout pass for a client area of width x height. "Russian" (the
// "User Set"/"Language" value, exactly) raises the page trees' bottom by 16.
MainLayout computeLayout(int width, int height, const std::string& language);

// The event list's place after the control panel switched: the playback
// tabs (1, 2) leave room for the playback strip, the Live tab does not.
LayoutRect EventListRect(int width, int height, bool playbackTab);

// Controls shown only on the playback tabs, and the pan/tilt/zoom pad
// controls that follow the pad flag (1298 is never disabled).
const std::vector<int>& PlaybackControlIds();
const std::vector<int>& PadControlIds();
bool PadEnabled(bool padArgument, int unitPermission);

// What a split button with n cells does now.
struct SplitFacts {
    bool bSearchRunning = false;
    int nCurrentDivision = 16;
    ViewMode viewMode = VIEW_NONE;
    bool bPlaybackActive = false;
    bool bLocalPlayback = false;
    bool bHasEngine = false;
};
struct SplitAction {
    bool bApply = false;                 // set the division, redraw after the settle delay
    bool bResetChannelRequests = false;  // live streams ask for their channels again
    bool bResetFrameRing = false;        // local playback redraws from its position
    bool operator==(const SplitAction&) const = default;
};
bool IsSplitDivision(int n);
SplitAction DecideSplit(int n, const SplitFacts& facts);

// Full screen is refused while search results are on screen; the command is
// disabled while paused as well.
bool FullScreenRefused(PlayState state);
bool FullScreenCommandEnabled(PlayState state);

// The size to start with: a stored size below the minimum grows to it;
// nothing stored gives the minimum.
void ClampWindowSize(int& width, int& height);

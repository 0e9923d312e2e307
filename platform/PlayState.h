#pragma once
// Local and raw-disk playback state (the main dialog's m_nPlayState), shared by
// the main dialog and the playback engine.
enum PlayState : int {
    PLAY_FORWARD = 0,
    PLAY_STOPPED = 1,
    PLAY_PAUSED = 2,
    PLAY_REVERSE = 3,
    PLAY_SMART_SEARCH = 4,  // a motion search runs or its results are shown; the engine leaves
};

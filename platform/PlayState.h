#pragma once
// Play states shared by the main dialog, the playback engine and the stream
// clients: local and raw-disk playback (m_nPlayState) and the direction sent
// to a unit in remote playback (m_nRemotePlayState).
enum PlayState : int {
    PLAY_FORWARD = 0,
    PLAY_STOPPED = 1,
    PLAY_PAUSED = 2,
    PLAY_REVERSE = 3,
    PLAY_SMART_SEARCH = 4,  // a motion search runs or its results are shown; the engine leaves
};

enum RemotePlayState : int {
    REMOTE_PLAY_PAUSED = -1,
    REMOTE_PLAY_FORWARD = 0,
    REMOTE_PLAY_REVERSE = 1,
    REMOTE_PLAY_STOPPED = 2,
};

#pragma once
// What the video screen shows (the main dialog's m_nViewMode).
enum ViewMode : int {
    VIEW_NONE = 0,
    VIEW_REMOTE_PLAYBACK = 1,  // remote playback or search
    VIEW_LIVE = 2,
    VIEW_LOCAL_FILE = 3,
    VIEW_RAW_DISK = 4,
    VIEW_AVI_EXPORT = 5,
    VIEW_DISK_ANALYSIS = 6,
};

#pragma once
// Whether an item dragged from the Media page may be dropped on the video
// screen, decided once when the drag starts from what the tree and the
// main dialog show then.
#include "platform/PlayState.h"

// The Media tree's item pictures; the picture tells what an item is.
enum MediaImage : int {
    MEDIA_IMG_FOLDER_SELECTED = 0,
    MEDIA_IMG_FOLDER = 1,
    MEDIA_IMG_OPEN_FILE = 2,
    MEDIA_IMG_CHANNEL = 3,
    MEDIA_IMG_DISK = 4,
    MEDIA_IMG_DISK_LOG = 5,
    MEDIA_IMG_FILE = 6,
};

struct MediaDragFacts {
    bool bFirstIsDisk = false;    // the tree's first top-level item is a disk (no folder listed)
    int nImage = MEDIA_IMG_FILE;  // the dragged item
    int nParentImage = -1;        // its parent's, for a channel
    bool bJobRunning = false;     // an export or disk analysis runs
    PlayState nPlayState = PLAY_STOPPED;
    bool bNamedLikePlayFile = false;   // a file, or a channel's file, has the name being played
    bool bEnginePlaysThatLog = false;  // a disk log's channel: the engine plays that log of that disk
    int nLogData = -1;                 // the log number of a log, or of a channel's log
    int nCurrentLog = -1;              // the main dialog's current disk-log index
};

// True when a drop of the item will act.
bool MediaDropAllowed(const MediaDragFacts& f);

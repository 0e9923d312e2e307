#include "recorded/MediaDragRules.h"

namespace {
bool LogAllowed(const MediaDragFacts& f) {
    // The log being played is not dropped again while it plays.
    return f.nPlayState == PLAY_STOPPED || f.nLogData != f.nCurrentLog;
}
}  // namespace

bool MediaDropAllowed(const MediaDragFacts& f) {
    if (f.bJobRunning) return false;
    if (f.bFirstIsDisk) {
        switch (f.nImage) {
            case MEDIA_IMG_DISK_LOG:
                return LogAllowed(f);
            case MEDIA_IMG_CHANNEL:
                return f.nPlayState != PLAY_STOPPED && f.nLogData == f.nCurrentLog;
            default:
                return false;
        }
    }
    switch (f.nImage) {
        case MEDIA_IMG_DISK_LOG:
            return LogAllowed(f);
        case MEDIA_IMG_CHANNEL:
            if (f.nPlayState == PLAY_STOPPED) return false;
            if (f.nParentImage == MEDIA_IMG_DISK_LOG) return f.bEnginePlaysThatLog;
            if (f.nParentImage == MEDIA_IMG_OPEN_FILE) return true;
            // A channel under a plain file item: only the file being played has pictures to move.
            return f.bNamedLikePlayFile;
        case MEDIA_IMG_FILE:
            return f.nPlayState == PLAY_STOPPED || !f.bNamedLikePlayFile;
        default:
            // Folders; the open recording and disks, whose drop would do nothing.
            return false;
    }
}

/*
 * Decides from a snapshot of the dialog and the session whether a command may run and whether it
 * carries a check mark. MenuStateOf copies the dialog's part, and the caller adds the rest. For
 * each question enabled() has FactsOf boil that snapshot down to a few facts, then picks the
 * command's rule by its id. Nothing is cached, so an answer is only as fresh as the state passed
 * in.
 */
#include "app/MenuRules.h"

#include "app/MainDialogState.h"
#include "platform/CommandIds.h"

namespace {
// Client-permission bits.
constexpr int kPictures = 1;       // print, save image, video clip, watermark proofer, printer setup
// The bits combine: a permission word of 10 (2 + 8) opens files and downloads, but refuses
// pictures and raw disks.
constexpr int kOpenFiles = 2;      // open recording files
constexpr int kAnalyseDisks = 4;   // raw DVR disks
constexpr int kDownload = 8;       // download location, remote download

struct Facts {
    bool bLoggedIn;
    bool bAdmin;
    bool bAdminName;
    int nPermission;
    bool bActive;
    bool bLocal;
    bool bNoJob;
    bool Bit(int b) const { return (nPermission & b) != 0; }
};

// Every session fact hangs on bLoggedIn, which is false for a null session, so p is not touched
// after that.
Facts FactsOf(const MenuState& s) {
    Facts f{};
    const ISessionState* p = s.pSession;
    f.bLoggedIn = p && p->IsLoggedIn();
    // The administrator flag counts only together with a log-in.
    f.bAdmin = f.bLoggedIn && p->IsAdminLoggedIn();
    f.bAdminName = f.bLoggedIn && p->GetUserName() == kAdminUserName;
    // Logged out means 0, so Bit() fails for every permission. That is why the open-file rule
    // needs no log-in test of its own.
    f.nPermission = f.bLoggedIn ? p->GetClientPermission() : 0;
    f.bLocal = s.nViewMode == VIEW_LOCAL_FILE || s.nViewMode == VIEW_RAW_DISK;
    // A connection counts as active whatever the play state. A local file or disk counts only
    // while it is neither stopped nor paused, so pausing it is enough to allow a video clip.
    f.bActive = s.bConnected || (f.bLocal && s.nPlayState != PLAY_STOPPED && s.nPlayState != PLAY_PAUSED);
    f.bNoJob = !s.bJobRunning;
    return f;
}
}  // namespace

// The members are read one after another, so a change on another thread can fall between two
// reads. pSession stays null here, and until the caller sets it the commands that need a log-in
// are refused.
MenuState MenuStateOf(const CMainDialogState& dlg) {
    MenuState s;
    s.bJobRunning = dlg.m_bJobRunning.load();
    s.bConnected = dlg.m_bConnected.load();
    s.nViewMode = dlg.m_nViewMode.load();
    s.nPlayState = dlg.m_nPlayState.load();
    s.bSearchRunning = dlg.m_bSearchRunning.load();
    s.bSearchView = dlg.m_bSearchView.load();
    s.bAutoRepeat = dlg.m_bAutoRepeat.load();
    s.bWatermark = dlg.m_bWatermark.load();
    return s;
}

bool enabled(int command, const MenuState& s) {
    const Facts f = FactsOf(s);
    switch (command) {
        // The menu's rules.
        case ID_FILE_OPEN:
        case ID_TOOLBAR_OPEN:
            return f.Bit(kOpenFiles) && f.bNoJob;
        case ID_LOG_IN:
            return true;
        case ID_PRINT_IMAGE:
        case ID_TOOLBAR_PRINT:
            return f.bLoggedIn && f.Bit(kPictures) && f.bNoJob;
        case ID_SAVE_IMAGE:
        case ID_TOOLBAR_SAVE_IMAGE:
            // Unlike printing, saving an image stays possible while a job runs.
            return f.bLoggedIn && f.Bit(kPictures);
        case ID_MAKE_VIDEO_CLIP:
        case ID_WATERMARK_PROOFER:
            return f.bLoggedIn && f.Bit(kPictures) && !f.bActive && f.bNoJob;
        case ID_ANALYZE_HDD:
            return f.bLoggedIn && f.Bit(kAnalyseDisks) && !f.bActive && f.bNoJob;
        case ID_SEARCH_RESULTS:
            return f.bLoggedIn && !s.bConnected && f.bNoJob && !s.bSearchRunning && !s.bSearchView &&
                   s.bSearchHitsReady;
        case ID_SETUP_UNIT:
        case ID_SETUP_SITE:
            // The toolbar's versions of these two commands, further down, do not look at
            // bAnyWatch.
            return f.bAdmin && !s.bConnected && !s.bAnyWatch;
        case ID_WATCH_PORT_CHANGE:
        case ID_ADD_USER:
            return f.bAdmin;
        case ID_DOWNLOAD_LOCATION:
            // Any open view blocks this, even a stopped one.
            return f.bLoggedIn && f.Bit(kDownload) && s.nViewMode == VIEW_NONE;
        case ID_SETUP_PRINTER:
            return f.bLoggedIn && f.Bit(kPictures);
        case ID_CHANGE_PASSWORD:
            return f.bLoggedIn;
        case ID_USER_MANAGEMENT:
            // The name alone would let any account called "admin" in.
            return f.bAdmin && f.bAdminName;
        // The update handlers' rules (toolbar, and the menu items the rules above leave alone).
        case ID_TOOLBAR_SETUP_UNIT:
        case ID_TOOLBAR_SETUP_SITE:
            return !s.bConnected && f.bAdmin;
        case ID_WATERMARK:
            return !s.bConnected;
        case ID_FULL_SCREEN:
        case ID_FULL_SCREEN2:
            // The same test as FullScreenCommandEnabled() in app/MainLayout.cpp; change both
            // together.
            return s.nPlayState != PLAY_PAUSED && s.nPlayState != PLAY_SMART_SEARCH;
        case ID_USER_PERMISSION:
            return f.bAdmin;
        case ID_REMOTE_DOWNLOAD:
            // An administrator needs no download bit here, unlike for the download location.
            return !s.bConnected && f.bLoggedIn && (f.bAdmin || f.Bit(kDownload)) && !f.bLocal;
        default:
            return true;
    }
}

bool checkable(int command) {
    return command == ID_AUTO_REPEAT || command == ID_WATERMARK;
}

// The ids tested here must match those in checkable(), or a command would have a mark that never
// shows.
bool checked(int command, const MenuState& s) {
    if (command == ID_AUTO_REPEAT) return s.bAutoRepeat;
    if (command == ID_WATERMARK) return s.bWatermark;
    return false;
}

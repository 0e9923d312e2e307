// The enabling rules of the main window's commands, over the session owner
// and the dialog's state.
#include <gtest/gtest.h>

#include <set>

#include "app/MainDialogState.h"
#include "app/MenuRules.h"
#include "platform/CommandIds.h"

namespace {
// A session made of plain fields, so a test can build any mix of login, admin flag, name and bits,
// even ones that contradict each other. Listeners are ignored, since these tests change the fields
// first and then ask the rules.
struct FakeSession : ISessionState {
    bool bLoggedIn = false;
    bool bAdmin = false;
    std::string strName;
    int nClient = 0;
    bool IsLoggedIn() const override { return bLoggedIn; }
    bool IsAdminLoggedIn() const override { return bAdmin; }
    std::string GetUserName() const override { return strName; }
    int GetClientPermission() const override { return nClient; }
    // Both permission queries answer from one field, so the bit tests hold whichever of the two a
    // rule asks.
    int GetUnitPermission() const override { return nClient; }
    int GetUserIndex() const override { return 0; }
    bool IsSiteAllowed(int) const override { return true; }
    void AddSessionListener(ISessionListener*) override {}
    void RemoveSessionListener(ISessionListener*) override {}
};

FakeSession Admin(const char* name = "admin") {
    FakeSession s;
    s.bLoggedIn = s.bAdmin = true;
    s.strName = name;
    // -1 has every bit set, so no missing permission bit can be the reason when a command is gray
    // for an administrator.
    s.nClient = -1;
    return s;
}

// The admin flag stays false whatever the name or the bits, which lets a test log in an ordinary
// user called "admin".
FakeSession User(int permission, const char* name = "operator") {
    FakeSession s;
    s.bLoggedIn = true;
    s.strName = name;
    s.nClient = permission;
    return s;
}

// Commands that must be gray as long as nobody is logged in.
const int kRuleCommands[] = {ID_FILE_OPEN,       ID_PRINT_IMAGE,        ID_SAVE_IMAGE,    ID_MAKE_VIDEO_CLIP,
                             ID_ANALYZE_HDD,     ID_WATERMARK_PROOFER,  ID_SEARCH_RESULTS, ID_SETUP_UNIT,
                             ID_SETUP_SITE,      ID_WATCH_PORT_CHANGE,  ID_DOWNLOAD_LOCATION, ID_SETUP_PRINTER,
                             ID_ADD_USER,        ID_CHANGE_PASSWORD,    ID_USER_MANAGEMENT};
}  // namespace

TEST(MenuRules, NobodyLoggedInLeavesOnlyTheFreeCommands) {
    FakeSession nobody;
    MenuState s;
    // With hits ready, a gray ID_SEARCH_RESULTS can only come from the missing login.
    s.bSearchHitsReady = true;
    // No session at all and a session without a login must give the same answers. The casts give
    // both list elements one type, without which the loop's list could not be deduced.
    for (const ISessionState* p : {static_cast<const ISessionState*>(nullptr),
                                   static_cast<const ISessionState*>(&nobody)}) {
        s.pSession = p;
        for (int id : kRuleCommands) EXPECT_FALSE(enabled(id, s)) << id;
        for (int id : {ID_USER_PERMISSION, ID_REMOTE_DOWNLOAD, ID_TOOLBAR_OPEN, ID_TOOLBAR_PRINT,
                       ID_TOOLBAR_SAVE_IMAGE, ID_TOOLBAR_SETUP_UNIT, ID_TOOLBAR_SETUP_SITE})
            EXPECT_FALSE(enabled(id, s)) << id;
        // These are free of the login only, not of every condition: further down ID_WATERMARK goes
        // gray when connected and ID_FULL_SCREEN when paused.
        for (int id : {ID_LOG_IN, ID_AUTO_REPEAT, ID_WATERMARK, ID_DATE_DISPLAY, ID_LANGUAGE, ID_APP_ABOUT,
                       ID_APP_EXIT, ID_FILE_CLOSE, ID_TRAY_RESTORE, ID_TRAY_EXIT, ID_FULL_SCREEN})
            EXPECT_TRUE(enabled(id, s)) << id;
    }
}

TEST(MenuRules, AdministratorCommandsNeedTheFlagAndTheName) {
    // User management asks for more than the other administrator commands: login, admin flag and
    // the exact name "admin". The others need only login and flag, so "boss" gets them but not
    // user management.
    struct Case {
        FakeSession session;
        bool bUserManagement;
        bool bAdminCommands;
    };
    FakeSession flagWithoutLogin = Admin();
    // Admin() sets both flags; clearing one leaves an admin flag without a login, which must open
    // nothing.
    flagWithoutLogin.bLoggedIn = false;
    const Case cases[] = {
        {Admin(), true, true},
        {Admin("Admin"), false, true},      // case-sensitive name
        {Admin("boss"), false, true},       // administrator by another name
        {User(-1, "admin"), false, false},  // the name without the flag: the mend
        {User(0, "admin"), false, false},
        {flagWithoutLogin, false, false},
    };
    for (const Case& c : cases) {
        MenuState s;
        // The state holds a pointer, not a copy, so it must point into the table, which outlives
        // it, and not at a temporary.
        s.pSession = &c.session;
        SCOPED_TRACE(c.session.strName + (c.session.bAdmin ? " admin" : " user"));
        EXPECT_EQ(enabled(ID_USER_MANAGEMENT, s), c.bUserManagement);
        for (int id : {ID_SETUP_UNIT, ID_SETUP_SITE, ID_TOOLBAR_SETUP_UNIT, ID_TOOLBAR_SETUP_SITE, ID_ADD_USER,
                       ID_WATCH_PORT_CHANGE, ID_USER_PERMISSION})
            EXPECT_EQ(enabled(id, s), c.bAdminCommands) << id;
    }
}

TEST(MenuRules, PermissionBitsGateTheirCommands) {
    // Each row sets a single bit, and its set is the complete list of what that bit opens: a
    // probed command not named in it is expected gray. With bits 4, ID_ANALYZE_HDD must be on and
    // ID_FILE_OPEN off.
    struct Case {
        int nBits;
        std::set<int> on;
    };
    // The row for 0 shows that changing one's password needs a login but no bit, which is why it
    // comes back in all rows.
    const Case cases[] = {
        {0, {ID_CHANGE_PASSWORD}},
        {1, {ID_CHANGE_PASSWORD, ID_PRINT_IMAGE, ID_SAVE_IMAGE, ID_MAKE_VIDEO_CLIP, ID_WATERMARK_PROOFER,
             ID_SETUP_PRINTER, ID_TOOLBAR_PRINT, ID_TOOLBAR_SAVE_IMAGE}},
        {2, {ID_CHANGE_PASSWORD, ID_FILE_OPEN, ID_TOOLBAR_OPEN}},
        {4, {ID_CHANGE_PASSWORD, ID_ANALYZE_HDD}},
        {8, {ID_CHANGE_PASSWORD, ID_DOWNLOAD_LOCATION, ID_REMOTE_DOWNLOAD}},
    };
    // ID_SETUP_UNIT, ID_USER_MANAGEMENT and ID_USER_PERMISSION appear in no row's set, so the test
    // also shows that none of these bits opens an administrator command.
    const int all[] = {ID_CHANGE_PASSWORD,   ID_PRINT_IMAGE,   ID_SAVE_IMAGE,        ID_MAKE_VIDEO_CLIP,
                       ID_WATERMARK_PROOFER, ID_SETUP_PRINTER, ID_TOOLBAR_PRINT,     ID_TOOLBAR_SAVE_IMAGE,
                       ID_FILE_OPEN,         ID_TOOLBAR_OPEN,  ID_ANALYZE_HDD,       ID_DOWNLOAD_LOCATION,
                       ID_REMOTE_DOWNLOAD,   ID_SETUP_UNIT,    ID_USER_MANAGEMENT,   ID_USER_PERMISSION};
    for (const Case& c : cases) {
        FakeSession user = User(c.nBits);
        MenuState s;
        s.pSession = &user;
        for (int id : all) EXPECT_EQ(enabled(id, s), c.on.count(id) == 1) << "bits " << c.nBits << " id " << id;
    }
}

TEST(MenuRules, RunningThingsGrayTheirCommands) {
    // Declared before the table because every state in it points to this session.
    const FakeSession admin = Admin();
    struct Case {
        const char* what;
        MenuState s;
        std::set<int> off;  // among the probed commands
    };
    // Starts from a state in which every probed command is enabled, as the "idle" row confirms,
    // and applies one row's change. Whatever turns gray is therefore caused by that change.
    auto with = [&](auto change) {
        MenuState s;
        s.pSession = &admin;
        s.bSearchHitsReady = true;
        change(s);
        return s;
    };
    // An id listed in a row's off set is tested only if it is listed here too, so a new one has to
    // be added in both places.
    const int probed[] = {ID_FILE_OPEN,    ID_PRINT_IMAGE,     ID_SAVE_IMAGE,        ID_MAKE_VIDEO_CLIP,
                          ID_ANALYZE_HDD,  ID_WATERMARK_PROOFER, ID_SEARCH_RESULTS,  ID_SETUP_UNIT,
                          ID_SETUP_SITE,   ID_TOOLBAR_SETUP_UNIT, ID_DOWNLOAD_LOCATION, ID_WATERMARK,
                          ID_FULL_SCREEN,  ID_FULL_SCREEN2,    ID_REMOTE_DOWNLOAD,   ID_TOOLBAR_OPEN};
    // Playing and pausing gray different commands: the playing row blocks clips, disk analysis and
    // the proofer, and the paused row frees these but blocks full screen. Both block the download
    // location and remote download. Search results have several separate reasons to be gray: a
    // connection, a job, results already shown, a search still running or no hits.
    const Case cases[] = {
        {"idle", with([](MenuState&) {}), {}},
        {"connected", with([](MenuState& s) { s.bConnected = true; s.nViewMode = VIEW_LIVE; }),
         {ID_MAKE_VIDEO_CLIP, ID_ANALYZE_HDD, ID_WATERMARK_PROOFER, ID_SEARCH_RESULTS, ID_SETUP_UNIT, ID_SETUP_SITE,
          ID_TOOLBAR_SETUP_UNIT, ID_DOWNLOAD_LOCATION, ID_WATERMARK, ID_REMOTE_DOWNLOAD}},
        // An event channel is open: the address book may not change, the toolbar's rule does not ask.
        {"watching", with([](MenuState& s) { s.bAnyWatch = true; }), {ID_SETUP_UNIT, ID_SETUP_SITE}},
        {"job", with([](MenuState& s) { s.bJobRunning = true; s.nViewMode = VIEW_AVI_EXPORT; }),
         {ID_FILE_OPEN, ID_TOOLBAR_OPEN, ID_PRINT_IMAGE, ID_MAKE_VIDEO_CLIP, ID_ANALYZE_HDD, ID_WATERMARK_PROOFER,
          ID_SEARCH_RESULTS, ID_DOWNLOAD_LOCATION}},
        {"local file playing", with([](MenuState& s) { s.nViewMode = VIEW_LOCAL_FILE; s.nPlayState = PLAY_FORWARD; }),
         {ID_MAKE_VIDEO_CLIP, ID_ANALYZE_HDD, ID_WATERMARK_PROOFER, ID_DOWNLOAD_LOCATION, ID_REMOTE_DOWNLOAD}},
        {"local file paused", with([](MenuState& s) { s.nViewMode = VIEW_RAW_DISK; s.nPlayState = PLAY_PAUSED; }),
         {ID_DOWNLOAD_LOCATION, ID_REMOTE_DOWNLOAD, ID_FULL_SCREEN, ID_FULL_SCREEN2}},
        {"search results shown", with([](MenuState& s) { s.nPlayState = PLAY_SMART_SEARCH; s.bSearchView = true; }),
         {ID_SEARCH_RESULTS, ID_FULL_SCREEN, ID_FULL_SCREEN2}},
        {"search running", with([](MenuState& s) { s.bSearchRunning = true; }), {ID_SEARCH_RESULTS}},
        {"no hits", with([](MenuState& s) { s.bSearchHitsReady = false; }), {ID_SEARCH_RESULTS}},
    };
    // The reverse of the permission table: a row names only the exceptions, and every other probed
    // command must stay enabled.
    for (const Case& c : cases)
        for (int id : probed) EXPECT_EQ(enabled(id, c.s), c.off.count(id) == 0) << c.what << " id " << id;
}

TEST(MenuRules, ChecksFollowTheDialogState) {
    CMainDialogState dlg;
    MenuState s = MenuStateOf(dlg);
    EXPECT_TRUE(checked(ID_AUTO_REPEAT, s));
    EXPECT_TRUE(checked(ID_WATERMARK, s));
    dlg.m_bAutoRepeat = false;
    dlg.m_bConnected = true;
    dlg.m_nViewMode = VIEW_LIVE;
    // The state has to be taken again, as the earlier one was filled before the dialog changed.
    s = MenuStateOf(dlg);
    EXPECT_FALSE(checked(ID_AUTO_REPEAT, s));
    EXPECT_TRUE(checked(ID_WATERMARK, s));
    // Checked and enabled are independent: while connected the watermark entry is gray but keeps
    // its check mark.
    EXPECT_FALSE(enabled(ID_WATERMARK, s));
    EXPECT_TRUE(checkable(ID_AUTO_REPEAT) && checkable(ID_WATERMARK) && !checkable(ID_DATE_DISPLAY));
}

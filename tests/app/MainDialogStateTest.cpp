/*
 * Checks how the dialog's state is filled from the settings file, how its download folder is
 * settled against the disk, and what its playback queries answer. The folder tests follow one
 * path: values go into the store, ReadUserSet copies them into the state, CheckDownloadFolder then
 * keeps or replaces the folder. The outcome is looked at twice, in memory through the state and on
 * disk through a second store. The playback test needs no files and sets the state's fields
 * directly.
 */
#include <gtest/gtest.h>

#include "tests/app/TestFolders.h"
#include "app/MainDialogState.h"
#include "app/MyPellamApp.h"
#include "platform/DataFiles.h"

namespace {
// Member order matters here: dir is initialised first because program, settings and app are all
// built from it.
struct Fixture {
    std::string dir = FreshTestFolder("state");
    std::string program = JoinPath(dir, "program");
    CSettingsStore settings{JoinPath(dir, "settings.ini")};
    CMyPellamApp app{settings, dir};
    CMainDialogState state;
    Fixture() { MakeDirectories(program); }
    // As a fresh start would read it back.
    std::string StoredFullPath() {
        // Opens its own store on the same path, so the answer does not come from the settings
        // object under test. The "<missing>" default tells an absent key from a stored empty
        // string.
        CSettingsStore again(settings.Path());
        return again.GetProfileString("User Set", "Full Path", "<missing>");
    }
};
}  // namespace

TEST(MainDialogState, FirstStartDefaults) {
    Fixture f;
    // A value other than the default, so that the 0 expected below must come from ReadUserSet and
    // not from an untouched app.
    f.app.SetDateType(2);
    f.state.ReadUserSet(f.settings, f.app);
    EXPECT_EQ(f.app.GetDateType(), 0);
    EXPECT_EQ(f.state.m_nSavedWidth, 0);
    EXPECT_EQ(f.state.m_nSavedHeight, 0);
    EXPECT_EQ(f.state.GetFullPath(), "");
    f.state.CheckDownloadFolder(f.settings, f.program + "/");
    // The program folder, without its closing slash, written back.
    EXPECT_EQ(f.state.GetFullPath(), f.program);
    // The play folder is the full path plus exactly one slash, even though the program folder was
    // passed in with a slash of its own.
    EXPECT_EQ(f.state.GetPlayFolder(), f.program + "/");
    EXPECT_EQ(f.StoredFullPath(), f.program);
    // Constructed values of the shared state.
    EXPECT_EQ(f.state.m_nPlayState.load(), PLAY_STOPPED);
    EXPECT_EQ(f.state.GetModelCode(), 1610);
    EXPECT_EQ(f.state.GetChannelCapacity(), 16);
    EXPECT_EQ(f.state.m_wViewMask.load(), 0xFFFF);
    EXPECT_TRUE(f.state.m_bAutoRepeat.load());
    EXPECT_TRUE(f.state.m_bWatermark.load());
    EXPECT_TRUE(f.state.IsViewIdle());
}

TEST(MainDialogState, StoredValuesAreRead) {
    Fixture f;
    f.settings.WriteProfileInt("User Set", "Date Type", 1);
    f.settings.WriteProfileInt("User Set", "Width", 1024);
    f.settings.WriteProfileInt("User Set", "Height", 700);
    f.settings.WriteProfileInt("User Set", "WatchPort", 6000);
    // The stored folder exists, so it must win over the program folder passed to
    // CheckDownloadFolder.
    f.settings.WriteProfileString("User Set", "Full Path", f.dir);
    f.state.ReadUserSet(f.settings, f.app);
    f.state.CheckDownloadFolder(f.settings, f.program);
    EXPECT_EQ(f.app.GetDateType(), 1);
    EXPECT_EQ(f.state.m_nSavedWidth, 1024);
    EXPECT_EQ(f.state.m_nSavedHeight, 700);
    EXPECT_EQ(f.state.GetFullPath(), f.dir);
    EXPECT_EQ(f.StoredFullPath(), f.dir);
}

TEST(MainDialogState, DownloadFolderFallbackAndWriteBack) {
    struct Case {
        std::string stored;
        bool expectProgram;
        // Read only for rows that keep their folder. Rows that fall back are compared with the
        // program folder of their own fixture.
        std::string expectStored;  // "" = as given
    };
    // Built only for its folder, because the table needs a real path before the fixture of each
    // row exists.
    Fixture probe;
    std::string existing = probe.dir;
    Case cases[] = {
        {existing + "/gone/away", true, ""},             // missing folder: program folder, written back
        {existing + "//", false, existing + "//"},       // closing slashes dropped in memory only
        {JoinPath(existing, "settings.ini"), true, ""},  // a file is not a folder
    };
    for (const Case& c : cases) {
        Fixture f;
        f.settings.WriteProfileString("User Set", "Full Path", c.stored);
        f.state.ReadUserSet(f.settings, f.app);
        f.state.CheckDownloadFolder(f.settings, f.program);
        SCOPED_TRACE(c.stored);
        if (c.expectProgram) {
            EXPECT_EQ(f.state.GetFullPath(), f.program);
            EXPECT_EQ(f.StoredFullPath(), f.program);
        } else {
            // A usable folder is trimmed in memory but not written back: the file keeps both
            // closing slashes, while the state has none and the play folder has one.
            EXPECT_EQ(f.state.GetFullPath(), existing);
            EXPECT_EQ(f.state.GetPlayFolder(), existing + "/");
            EXPECT_EQ(f.StoredFullPath(), c.expectStored);
        }
    }
}

TEST(MainDialogState, PlaybackQueries) {
    CMainDialogState s;
    struct Case {
        ViewMode mode;
        PlayState play;
        bool connected;
        // A live view counts as active through its connection even when stopped, a local file only
        // while it plays, and an AVI export not at all. "Local" depends on the view mode alone,
        // and a pause satisfies connectedOrPaused without a connection.
        bool active, local, connectedOrPaused;
    } cases[] = {
        {VIEW_NONE, PLAY_STOPPED, false, false, false, false},
        {VIEW_LIVE, PLAY_STOPPED, true, true, false, true},
        {VIEW_LOCAL_FILE, PLAY_FORWARD, false, true, true, false},
        {VIEW_RAW_DISK, PLAY_PAUSED, false, false, true, true},
        {VIEW_LOCAL_FILE, PLAY_STOPPED, false, false, true, false},
        {VIEW_AVI_EXPORT, PLAY_FORWARD, false, false, false, false},
    };
    for (const Case& c : cases) {
        // One object serves all rows, so each row sets all three inputs and nothing carries over
        // from the row before.
        s.m_nViewMode = c.mode;
        s.m_nPlayState = c.play;
        s.m_bConnected = c.connected;
        EXPECT_EQ(s.IsPlaybackActive(), c.active) << c.mode << "/" << c.play;
        EXPECT_EQ(s.IsLocalPlayback(), c.local) << c.mode;
        EXPECT_EQ(s.IsConnectedOrPaused(), c.connectedOrPaused) << c.mode << "/" << c.play;
    }
    // The search area needs one cell, which the plain state never shows.
    s.m_nViewMode = VIEW_LOCAL_FILE;
    s.m_nPlayState = PLAY_PAUSED;
    EXPECT_FALSE(s.CanSelectSearchArea());
}

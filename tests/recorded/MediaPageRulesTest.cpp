// The decisions of the Media and Playback pages and of the Download Location
// dialog that need no window: what is listed, where a drop lands, what a drag
// may do, who sees which unit, the menus, and the new download folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "addressbook/UserRec.h"
#include "recorded/DownloadLocation.h"
#include "recorded/MediaDragRules.h"
#include "recorded/MediaListing.h"
#include "recorded/MediaPageActions.h"
#include "recorded/PlaybackPageRules.h"

namespace fs = std::filesystem;

namespace {
struct TempFolder {
    fs::path path;
    TempFolder() {
        // The process number and the test's name keep parallel runs apart. Two of these in one
        // test would share the path, and the second would empty the first.
        path = fs::temp_directory_path() / ("qdvr-media-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        // The error_code form does not throw on a file system error, which a destructor must not
        // do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void Touch(const std::string& name) const { std::ofstream(path / name) << "x"; }
};
}  // namespace

// The last three characters decide, and the dot is not needed: "clip602" and even "603" pass,
// while "d.6020" ends in "020" and "02" is too short. The kind of entry plays no part, so the
// folder x.603 is listed like a file.
TEST(MediaListing, NamesEndingIn602Or603AreRecordingsWhateverTheirKind) {
    struct Case {
        const char* name;
        bool listed;
    } cases[] = {{"a.602", true},  {"b.603", true},      {"clip602", true}, {"603", true}, {"x.603", true},
                 {"c.601", false}, {"d.6020", false},    {"e.60", false},   {"02", false}, {".", false},
                 {"..", false},    {"f.602.txt", false}, {"G.PAL603", true}};
    for (const Case& c : cases) EXPECT_EQ(IsRecordingName(c.name), c.listed) << c.name;

    TempFolder dir;
    for (const char* f : {"clip602", "a.602", "b.601", "notes.txt", "c.6033"}) dir.Touch(f);
    fs::create_directory(dir.path / "x.603");
    fs::create_directory(dir.path / "sub");
    const std::vector<std::string> listed = ListRecordings(dir.path.string());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              (std::set<std::string>{"clip602", "a.602", "x.603"}));
    // A folder that is not there gives an empty list and no exception.
    EXPECT_TRUE(ListRecordings((dir.path / "missing").string()).empty());
}

TEST(MediaListing, RecordingPathSplitsIntoFolderWithItsSlashAndName) {
    std::string folder, file;
    SplitRecordingPath("/data/rec/a.602", folder, file);
    // The folder keeps its slash, so folder and name put together give the path back, even when
    // the folder is empty.
    EXPECT_EQ(folder, "/data/rec/");
    EXPECT_EQ(file, "a.602");
    SplitRecordingPath("a.602", folder, file);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(file, "a.602");
    EXPECT_EQ(MediaChannelCount(910), 9);
    EXPECT_EQ(MediaChannelCount(1610), 16);
}

// The expected cell is (y - 16) / cell height * perRow + x / cell width, with both quotients held
// to the last row and column. For 150, 130 this is 114 / 100 = 1 and 150 / 100 = 1, so 1 * 4 + 1 =
// 5. For 402, 418 on 403 x 419 both quotients are 4 and are held to 3, which gives 15. A point
// outside the cells gives -1.
TEST(MediaListing, DropCellIsTheCellUnderThePointBelowTheDateStrip) {
    // A 4x4 split of 400 x 400 pixels under the 16-pixel strip: cells 100 x 100.
    struct Case {
        int x, y, width, height, perRow, cell;
        const char* what;
    } cases[] = {
        {399, 415, 400, 416, 4, 15, "lower right of a 4x4 split"},
        {0, 16, 400, 416, 4, 0, "first pixel below the strip"},
        {150, 130, 400, 416, 4, 5, "row 1, column 1"},
        {10, 15, 400, 416, 4, -1, "on the date strip"},
        {400, 20, 400, 416, 4, -1, "right of the screen"},
        {10, 416, 400, 416, 4, -1, "below the screen"},
        {-1, 20, 400, 416, 4, -1, "left of the screen"},
        // 403 x 419: the three pixels left over by the integer cell size are the last row's and column's.
        {402, 418, 403, 419, 4, 15, "left-over pixels of the bottom row"},
        // In 64 cells only the first two rows have a position to take.
        {10, 16 + 2 * 50, 400, 416, 8, -1, "cell 16 of an 8x8 split"},
        {399, 16 + 50 + 49, 400, 416, 8, 15, "cell 15 of an 8x8 split"},
        // A screen smaller than the split has no cells (and no division by zero).
        {1, 17, 3, 416, 4, -1, "narrower than the split"},
        {1, 17, 400, 19, 4, -1, "lower than the split"},
        {1, 17, 400, 416, 0, -1, "no split"},
        {200, 200, 400, 416, 1, 0, "one cell"},
    };
    // In the 8x8 rows a cell is 50 high, so y 116 is row 2 and its first cell is 16, past the last
    // usable 15. A width of 3 over 4 columns would make the cell size 0.
    for (const Case& c : cases) EXPECT_EQ(DropCellAt(c.x, c.y, c.width, c.height, c.perRow), c.cell) << c.what;
}

// Folders and disks are refused, and a running job blocks even a plain file. A channel goes
// through only while its own recording or log is playing or paused; a file or log goes through
// unless it is the one playing.
TEST(MediaDragRules, TheDropIsAllowedOnlyWhereItActs) {
    auto facts = [](int image, PlayState s) {
        MediaDragFacts f;
        f.nImage = image;
        f.nPlayState = s;
        return f;
    };
    struct Case {
        MediaDragFacts f;
        bool allowed;
        const char* what;
    } cases[] = {
        {facts(MEDIA_IMG_FOLDER, PLAY_STOPPED), false, "a folder"},
        {facts(MEDIA_IMG_DISK, PLAY_STOPPED), false, "a disk"},
        {facts(MEDIA_IMG_OPEN_FILE, PLAY_FORWARD), false, "the open recording"},
        {facts(MEDIA_IMG_FILE, PLAY_STOPPED), true, "a file while stopped"},
        {facts(MEDIA_IMG_FILE, PLAY_FORWARD), true, "another file while playing"},
        {[&] {
             auto f = facts(MEDIA_IMG_FILE, PLAY_FORWARD);
             // After a refill the playing file has the plain file picture again, so its name is
             // what gives it away.
             f.bNamedLikePlayFile = true;
             return f;
         }(),
         false, "the playing file's plain item after a refill"},
        {[&] {
             auto f = facts(MEDIA_IMG_FILE, PLAY_STOPPED);
             f.bNamedLikePlayFile = true;
             return f;
         }(),
         true, "the stopped file's item"},
        {[&] {
             auto f = facts(MEDIA_IMG_FILE, PLAY_STOPPED);
             f.bJobRunning = true;
             return f;
         }(),
         false, "any item while a job runs"},
        {[&] {
             auto f = facts(MEDIA_IMG_CHANNEL, PLAY_FORWARD);
             f.nParentImage = MEDIA_IMG_OPEN_FILE;
             return f;
         }(),
         true, "a channel of the open recording"},
        {[&] {
             auto f = facts(MEDIA_IMG_CHANNEL, PLAY_STOPPED);
             f.nParentImage = MEDIA_IMG_OPEN_FILE;
             return f;
         }(),
         false, "a channel while stopped"},
        {[&] {
             auto f = facts(MEDIA_IMG_CHANNEL, PLAY_PAUSED);
             // Paused is as good as playing for a channel, so the plain parent alone is the reason
             // to refuse.
             f.nParentImage = MEDIA_IMG_FILE;
             return f;
         }(),
         false, "a channel of a file not being played"},
        {[&] {
             auto f = facts(MEDIA_IMG_CHANNEL, PLAY_PAUSED);
             f.nParentImage = MEDIA_IMG_DISK_LOG;
             // The parent has the same picture in this row and the next, so this flag is what
             // decides between them.
             f.bEnginePlaysThatLog = true;
             return f;
         }(),
         true, "a channel of the log being played"},
        {[&] {
             auto f = facts(MEDIA_IMG_CHANNEL, PLAY_PAUSED);
             f.nParentImage = MEDIA_IMG_DISK_LOG;
             return f;
         }(),
         false, "a channel of another log"},
        {[&] {
             auto f = facts(MEDIA_IMG_DISK_LOG, PLAY_FORWARD);
             f.nLogData = 2;
             // Equal numbers mean that the dragged log is the current one, which is refused only
             // during playback.
             f.nCurrentLog = 2;
             return f;
         }(),
         false, "the log being played"},
        {[&] {
             auto f = facts(MEDIA_IMG_DISK_LOG, PLAY_FORWARD);
             f.nLogData = 1;
             f.nCurrentLog = 2;
             return f;
         }(),
         true, "another log while one plays"},
        {[&] {
             auto f = facts(MEDIA_IMG_DISK_LOG, PLAY_STOPPED);
             f.nLogData = 2;
             f.nCurrentLog = 2;
             return f;
         }(),
         true, "the current log while stopped"},
        // A tree of disks alone (the disk view): channels follow the current log.
        {[&] {
             auto f = facts(MEDIA_IMG_CHANNEL, PLAY_FORWARD);
             // In this view a channel is judged by its log number and no parent picture is set.
             // The match works the other way round from a log item: equal numbers allow the
             // channel, but refuse the log while it plays.
             f.bFirstIsDisk = true;
             f.nLogData = 3;
             f.nCurrentLog = 3;
             return f;
         }(),
         true, "disk view: a channel of the current log"},
        {[&] {
             auto f = facts(MEDIA_IMG_CHANNEL, PLAY_FORWARD);
             f.bFirstIsDisk = true;
             f.nLogData = 1;
             f.nCurrentLog = 3;
             return f;
         }(),
         false, "disk view: a channel of another log"},
        {[&] {
             auto f = facts(MEDIA_IMG_DISK, PLAY_STOPPED);
             f.bFirstIsDisk = true;
             return f;
         }(),
         false, "disk view: a disk"},
        {[&] {
             auto f = facts(MEDIA_IMG_DISK_LOG, PLAY_STOPPED);
             f.bFirstIsDisk = true;
             return f;
         }(),
         true, "disk view: a log while stopped"},
    };
    for (const Case& c : cases) EXPECT_EQ(MediaDropAllowed(c.f), c.allowed) << c.what;
}

TEST(PlaybackPageRules, AUnitIsListedOnceWhenASiteTheUserMaySeeHoldsIt) {
    // The position in this list is what gets returned, so the two units named Gate are told apart
    // by index.
    std::vector<UnitInfo> units(4);
    units[0].unitDesc = "Gate";
    units[1].unitDesc = "Lobby";
    units[2].unitDesc = "Gate";  // the same description: listed with its own index
    units[3].unitDesc = "Roof";  // in no site
    auto site = [](std::vector<std::string> names) {
        ConnSite s;
        for (auto& n : names) {
            ConnUnit u;
            u.name = n;
            s.units.push_back(u);
        }
        return s;
    };
    // Sites refer to units by name alone. Roof stands only in site 2, counted from 0, so it drops
    // out as soon as that site is not permitted.
    const std::vector<ConnSite> sites = {site({"Gate", "Lobby"}), site({"Lobby"}), site({"Roof"})};
    EXPECT_EQ(ListPlaybackUnits(units, sites, [](int) { return true; }), (std::vector<int>{0, 1, 2, 3}));
    // Lobby is in both permitted sites: once.
    EXPECT_EQ(ListPlaybackUnits(units, sites, [](int s) { return s < 2; }), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ListPlaybackUnits(units, sites, [](int s) { return s == 1; }), (std::vector<int>{1}));
    EXPECT_TRUE(ListPlaybackUnits(units, sites, [](int) { return false; }).empty());
    EXPECT_TRUE(ListPlaybackUnits(units, sites, {}).empty());
}

// A unit's picture brings Connect, which turns into Disconnect while connected, and a channel's
// picture brings View and Save with their check marks. Save is disabled only where the right is
// missing and the channel is not being saved yet.
TEST(PlaybackPageRules, TheMenuFollowsTheItemPicture) {
    // -1 has all bits set and so every right; the other mask holds the play right alone.
    const int all = -1, noSave = CLIENT_PERM_PLAYFILE;
    struct Case {
        int image, perm;
        bool shown, connect, disconnect, view, save, viewChecked, saveChecked, saveEnabled;
    } cases[] = {
        {PB_IMG_ROOT, all, false, false, false, false, false, false, false, true},
        {PB_IMG_UNIT_CONNECTED, all, true, true, true, false, false, false, false, true},
        {PB_IMG_UNIT_OFF, all, true, true, false, false, false, false, false, true},
        {PB_IMG_CH_SAVED, all, true, false, false, true, true, false, true, true},
        // Saving on, viewing off: Save stays enabled without the right, so that it can be switched off.
        {PB_IMG_CH_SAVED, noSave, true, false, false, true, true, false, true, true},
        {PB_IMG_CH_VIEWED, all, true, false, false, true, true, true, false, true},
        {PB_IMG_CH_VIEWED, noSave, true, false, false, true, true, true, false, false},
        {PB_IMG_CH_BOTH, noSave, true, false, false, true, true, true, true, true},
        {PB_IMG_CH_NONE, noSave, true, false, false, true, true, false, false, false},
        {PB_IMG_CH_NONE, all, true, false, false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "image " << c.image << " permission " << c.perm);
        const PlaybackMenu m = PlaybackMenuFor(c.image, c.perm);
        EXPECT_EQ(m.bShown, c.shown);
        EXPECT_EQ(m.bConnect, c.connect);
        EXPECT_EQ(m.bConnectIsDisconnect, c.disconnect);
        EXPECT_EQ(m.bView, c.view);
        EXPECT_EQ(m.bSave, c.save);
        EXPECT_EQ(m.bViewChecked, c.viewChecked);
        EXPECT_EQ(m.bSaveChecked, c.saveChecked);
        EXPECT_EQ(m.bSaveEnabled, c.saveEnabled);
    }
    // Walks the pictures by number, which needs them to be consecutive from the connected unit up
    // to the root.
    for (int image = PB_IMG_UNIT_CONNECTED; image <= PB_IMG_ROOT; ++image) {
        // A drop acts on a unit that is off and on a channel being viewed, saved or not. The
        // second argument set to true refuses each of these pictures.
        const bool acts = image == PB_IMG_UNIT_OFF || image == PB_IMG_CH_VIEWED || image == PB_IMG_CH_BOTH;
        EXPECT_EQ(PlaybackDropAllowed(image, false), acts) << image;
        EXPECT_FALSE(PlaybackDropAllowed(image, true)) << image;
    }
    EXPECT_EQ(PlaybackChannelImage(true, true), PB_IMG_CH_BOTH);
    EXPECT_EQ(PlaybackChannelImage(false, true), PB_IMG_CH_SAVED);
    EXPECT_EQ(PlaybackChannelImage(true, false), PB_IMG_CH_VIEWED);
    EXPECT_EQ(PlaybackChannelImage(false, false), PB_IMG_CH_NONE);
}

TEST(DownloadLocation, OkGivesTheChosenFolderOrANewPlainSubFolder) {
    TempFolder dir;
    const std::string base = dir.path.string();
    EXPECT_EQ(ResolveDownloadLocation("", "new").check, DownloadLocationCheck::NoPath);
    // No sub-folder: the chosen folder as it stands, even one that is gone.
    DownloadLocationOutcome out = ResolveDownloadLocation(base + "/gone", "");
    EXPECT_EQ(out.check, DownloadLocationCheck::Ok);
    EXPECT_EQ(out.strResult, base + "/gone");

    out = ResolveDownloadLocation(base, "clips");
    EXPECT_EQ(out.check, DownloadLocationCheck::Ok);
    EXPECT_EQ(out.strResult, base + "/clips");
    EXPECT_TRUE(fs::is_directory(base + "/clips"));
    // The call above has just made this folder, so the same request now finds it there.
    out = ResolveDownloadLocation(base, "clips");
    EXPECT_EQ(out.check, DownloadLocationCheck::FolderExists);

    // Names that would reach outside the chosen folder are refused, with the path, and make nothing.
    fs::create_directories(base + "/inner");
    for (const char* name : {"..", ".", "a/b", "../escape", "x\\y", "/abs"}) {
        SCOPED_TRACE(name);
        // The base is an existing inner folder, so a name that climbs by "../" would land in the
        // temporary folder, where the checks below can see it.
        out = ResolveDownloadLocation(base + "/inner", name);
        EXPECT_EQ(out.check, DownloadLocationCheck::CannotCreate);
        EXPECT_EQ(out.strResult, base + "/inner/" + name);
    }
    EXPECT_FALSE(fs::exists(base + "/escape"));
    EXPECT_FALSE(fs::exists(base + "/inner/a"));
    // The length must be given: a plain literal would end at the zero byte and leave "a", which
    // holds nothing to refuse.
    EXPECT_FALSE(IsPlainFolderName(std::string("a\0b", 3)));
    EXPECT_TRUE(IsPlainFolderName("a..b"));
    // A root chosen: the separator is doubled, as a drive root gives it.
    EXPECT_EQ(ResolveDownloadLocation("/", "..").strResult, "//..");
}

TEST(DvrDiskListing, ARefillDoesNotRescanWhileAJobHoldsAReader) {
    CDvrDiskSet disks;
    ASSERT_TRUE(disks.Add(std::make_shared<HddReader>()));
    int scans = 0;
    // The callback counts its calls, and its scan gets empty lists, so it finds no disk.
    CDvrDiskListing listing(disks, [&] {
        ++scans;
        return ScanDvrDisks({}, {}, disks);
    });
    {
        // This second shared pointer is what makes the reader count as held; it is dropped at the
        // end of the block.
        std::shared_ptr<HddReader> held = disks.Get(0);  // a disk-log playback reads it
        EXPECT_TRUE(listing.IsReaderHeld());
        EXPECT_TRUE(listing.RescanForListing());
        EXPECT_EQ(scans, 0);
        EXPECT_EQ(disks.Get(0), held);
    }
    EXPECT_FALSE(listing.IsReaderHeld());
    // Free again: the listing scans, and here finds nothing.
    EXPECT_FALSE(listing.RescanForListing());
    EXPECT_EQ(scans, 1);
    // The scan emptied the set, so asking for disk 0 or 5 gives 0 or an empty name and not an
    // error.
    EXPECT_EQ(listing.DiskCount(), 0);
    EXPECT_EQ(listing.LogCount(0), 0);
    EXPECT_EQ(listing.DiskName(5), "");
}

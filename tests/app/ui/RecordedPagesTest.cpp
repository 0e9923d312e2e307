// The Media and Playback pages in the real window, and the Download Location
// dialog: what the trees list and mark, what a drop on the screen does, the
// menus and masks of remote playback, and a unit of the simulator played back
// remotely from the Playback page, forward and reverse, into the grid.
#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "app/ui/LiveLink.h"
#include "app/ui/MainMenu.h"
#include "app/ui/RecordedPagesLink.h"
#include "dvr/LiveConnect.h"
#include "dvr/SearchStream.h"
#include "platform/StringIds.h"
#include "recorded/ClipFile.h"
#include "recorded/FilesInUse.h"
#include "recorded/MediaDragRules.h"
#include "recorded/MediaPageActions.h"
#include "recorded/ui/DownloadLocationDlg.h"
#include "tests/recorded/ClipIndexOfBytes.h"
#include "tests/app/ui/SimWindowLinks.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/UseLanguage.h"
#include "tests/dvr/SimFixture.h"
#include "tools/dvrsim/SimSearch.h"
#include "uikit/MessageBox.h"

namespace fs = std::filesystem;

namespace {
struct FakeActions : IMediaPageActions {
    bool OpenRecordingFile(const std::string& path, PlayState s) override {
        opened.push_back(path);
        states.push_back(s);
        return bOpen;
    }
    bool OpenCurrentRecording(PlayState s) override {
        opened.push_back("current:" + state->GetPlayFolder() + state->GetPlayFile());
        states.push_back(s);
        return bOpen;
    }
    void Stop() override { ++stops; }
    void PlayDiskLog(int disk, int log, PlayState s) override {
        played.push_back({disk, log});
        states.push_back(s);
    }
    bool IsSameDiskLog(int disk, int log) const override { return disk == playingDisk && log == playingLog; }
    void ConvertDiskLog(const std::string& text, int disk, int log) override {
        converted.push_back(text + "@" + std::to_string(disk) + ":" + std::to_string(log));
    }
    int GetCurrentDiskLog() const override { return currentLog; }
    void SetCurrentDiskLog(int log) override { currentLog = log; }

    CMainDialogState* state = nullptr;
    bool bOpen = true;
    std::vector<std::string> opened, converted;
    std::vector<PlayState> states;
    std::vector<std::pair<int, int>> played;
    int stops = 0, currentLog = -1, playingDisk = -1, playingLog = -1;
};

struct FakeDisks : IMediaDiskSource {
    bool RescanForListing() override {
        ++rescans;
        return !names.empty();
    }
    int DiskCount() const override { return static_cast<int>(names.size()); }
    std::string DiskName(int d) const override { return names.at(static_cast<size_t>(d)); }
    int LogCount(int d) const override { return logs.at(static_cast<size_t>(d)); }
    std::vector<std::string> names{"sdb.img"};
    std::vector<int> logs{3};
    int rescans = 0;
};

// Controls below a window without a name of their own (the window walk's rule).
std::vector<std::string> Unnamed(QWidget* w) {
    std::vector<std::string> out;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* i, int depth) {
        if (!i || depth > 30) return;
        switch (i->role()) {
            case QAccessible::PushButton:
            case QAccessible::CheckBox:
            case QAccessible::SpinBox:
            case QAccessible::EditableText:
            case QAccessible::ComboBox:
                if (i->text(QAccessible::Name).trimmed().isEmpty())
                    out.push_back(i->object() ? i->object()->objectName().toStdString() : "?");
                break;
            default:
                break;
        }
        for (int k = 0; k < i->childCount(); ++k) walk(i->child(k), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(w), 0);
    return out;
}

void Grab(QWidget* w, const std::string& name) {
    QDir dir(QStringLiteral(QDVR_GRAB_DIR));
    dir.mkpath(".");
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir.filePath(QString::fromStdString(name + ".png")))) << name;
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    return nullptr;
}

std::set<QString> ChildTexts(QTreeWidgetItem* parent) {
    std::set<QString> out;
    for (int i = 0; parent && i < parent->childCount(); ++i) out.insert(parent->child(i)->text(0));
    return out;
}

// Items of the Media tree that show the open-recording picture.
int MarkedItems(QTreeWidget* tree) {
    int n = 0;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* p) {
        if (CPagePlayer::ImageOf(p) == MEDIA_IMG_OPEN_FILE) ++n;
        for (int i = 0; i < p->childCount(); ++i) walk(p->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i));
    return n;
}

struct RecordedPagesWindow : SimFixture {
    RecordedPagesWindow() {
        UiApp();
        SetMinimalPasswordHashCost();
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { boxes.push_back(t); });
    }
    ~RecordedPagesWindow() override {
        Close();
        CStringTable::Current().UseEnglish();
    }
    // The window, then the links that served it, in that order.
    void Close() {
        dlg.reset();
        pages.reset();
        menu.reset();
        live.reset();
        links.reset();
        settings.reset();
    }

    // The administrator's book: site Yard of the given units (address, port),
    // and site Hall holding the first unit again.
    void WriteBook(const std::vector<int>& ports) {
        CAddressBook setup(data, *settings);
        setup.LoadUserFile();
        adminPw = setup.DefaultAdminPassword();
        SiteInfo yard, hall;
        yard.name = "Yard";
        hall.name = "Hall";
        for (size_t i = 0; i < ports.size(); ++i) {
            UnitInfo u;
            u.unitDesc = i == 0 ? "Unit0" : "Gate" + std::to_string(i);
            u.address = "127.0.0.1";
            u.port = ports[i];
            u.unitId = "admin";
            u.unitPassword = "1234";
            u.watchOption = 0;
            u.uniqueIden = static_cast<int>(i);
            setup.m_UnitRecArray.push_back(u);
            yard.unitAddresses.push_back(u.address);
            yard.unitPorts.push_back(u.port);
            yard.uniqueIden.push_back(u.uniqueIden);
            if (i == 0) {
                hall.unitAddresses.push_back(u.address);
                hall.unitPorts.push_back(u.port);
                hall.uniqueIden.push_back(u.uniqueIden);
            }
        }
        setup.m_SiteRecArray = {yard, hall};
        setup.m_strUserName = setup.m_strAdminName;
        ASSERT_TRUE(setup.SaveAddressFile());
        ASSERT_TRUE(setup.SaveUserFile());
    }

    void Open(const std::vector<int>& ports, const std::string& name) {
        root = UiTestRoot();
        data = JoinPath(root, "data-" + name);
        fs::remove_all(data);
        MakeDirectories(data);
        settings = std::make_unique<CSettingsStore>(JoinPath(root, name + ".ini"));
        ASSERT_NO_FATAL_FAILURE(WriteBook(ports));
        links = std::make_unique<CSimWindowLinks>(data, *settings);
        live = std::make_unique<CLiveLink>(links->book);
        menu = std::make_unique<CMainMenu>(links->accounts, &links->events);
        pages = std::make_unique<CRecordedPagesLink>(links->book, *live);
        actions.state = nullptr;
        pages->SetMediaActions(&actions);
        pages->SetDiskSource(&disks);
        dlg = std::make_unique<CMyPellamDlg>(links->app, links->hooks);
        actions.state = dlg.get();
        links->Attach(*dlg);
        live->Attach(*dlg);
        pages->Attach(*dlg, *menu);
        CAddressBook& book = links->book;
        dlg->SetLoginDialog([&book, this](CMyPellamDlg&) { return book.Login(book.m_strAdminName, adminPw) == 1; });
        ASSERT_TRUE(dlg->OnInitDialog());
        dlg->resize(1100, 800);
        dlg->show();
        ASSERT_TRUE(WaitUntil([&] { return dlg->StartupLoginCount() == 1; }));
        ASSERT_TRUE(book.IsLoggedIn());
        ASSERT_NE(pages->PlaybackPage(), nullptr);
        ASSERT_NE(pages->MediaPage(), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Units()->childCount() > 0; }));
    }

    // A download folder of recordings, listed.
    std::string MakeDownloadFolder() {
        const std::string folder = JoinPath(root, "downloads-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder + "/x.603");
        for (const char* f : {"a.602", "b.603", "clip602", "still.601"}) std::ofstream(folder + "/" + f) << "x";
        dlg->SetFullPath(folder);
        Media()->UpdateMediaTab();
        return folder;
    }

    CPagePlayer* Media() const { return pages->MediaPage(); }
    CPagePlayback* Playback() const { return pages->PlaybackPage(); }
    QTreeWidgetItem* Units() const { return Playback()->Tree()->topLevelItem(0); }
    QTreeWidgetItem* Downloads() const { return Media()->Tree()->topLevelItem(0); }

    std::vector<QString> boxes;
    std::string root, data, adminPw;
    CWindowTestGuard guard;
    std::unique_ptr<CSettingsStore> settings;
    std::unique_ptr<CSimWindowLinks> links;
    std::unique_ptr<CLiveLink> live;
    std::unique_ptr<CMainMenu> menu;
    std::unique_ptr<CRecordedPagesLink> pages;
    FakeActions actions;
    FakeDisks disks;
    std::unique_ptr<CMyPellamDlg> dlg;
};
}  // namespace

TEST_F(RecordedPagesWindow, MediaTreeListsTheDownloadFolderTheDisksAndFoldersOpenedElsewhere) {
    ASSERT_NO_FATAL_FAILURE(Open({DeadPort()}, "media-tree"));
    EXPECT_EQ(dlg->TabSheet()->widget(2), Media());
    EXPECT_EQ(dlg->TabSheet()->widget(1), Playback());
    const std::string folder = MakeDownloadFolder();
    QTreeWidget* tree = Media()->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(Downloads()->text(0).toStdString(), folder);
    EXPECT_EQ(ChildTexts(Downloads()), (std::set<QString>{"a.602", "b.603", "clip602", "x.603"}));
    EXPECT_EQ(Media()->FileCount(), 4);
    QTreeWidgetItem* disk = tree->topLevelItem(1);
    EXPECT_EQ(disk->text(0), "sdb.img");
    ASSERT_EQ(disk->childCount(), 3);
    EXPECT_EQ(disk->child(2)->text(0), "Log2");
    EXPECT_EQ(disk->child(2)->childCount(), 16);
    EXPECT_EQ(disk->child(2)->child(15)->text(0), "Channel 16");

    // File/Open of a download-folder file marks its item with its channels.
    Media()->AddUserFile(folder + "/a.602");
    QTreeWidgetItem* a = ChildNamed(Downloads(), "a.602");
    EXPECT_EQ(Media()->OpenItem(), a);
    EXPECT_EQ(CPagePlayer::ImageOf(a), MEDIA_IMG_OPEN_FILE);
    EXPECT_EQ(a->childCount(), 16);
    Media()->AddUserFile(folder + "/a.602");
    EXPECT_EQ(a->childCount(), 16);
    // A file of another folder lists that folder with all its recordings.
    const std::string other = JoinPath(root, "elsewhere-" + std::to_string(::getpid()));
    fs::create_directories(other);
    for (const char* f : {"c.603", "d.602", "e.txt"}) std::ofstream(other + "/" + f) << "x";
    Media()->AddUserFile(other + "/c.603");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* otherItem = tree->topLevelItem(2);
    EXPECT_EQ(otherItem->text(0).toStdString(), other + "/");
    EXPECT_EQ(ChildTexts(otherItem), (std::set<QString>{"c.603", "d.602"}));
    EXPECT_EQ(Media()->OpenItem(), ChildNamed(otherItem, "c.603"));
    Media()->AddUserFile(other + "/d.602");
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(Media()->OpenItem(), ChildNamed(otherItem, "d.602"));

    // A refill lists the remembered folder again after the disks, nothing marked.
    Media()->UpdateMediaTab();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "sdb.img");
    EXPECT_EQ(tree->topLevelItem(2)->text(0).toStdString(), other + "/");
    EXPECT_EQ(Media()->OpenItem(), nullptr);
    EXPECT_EQ(MarkedItems(tree), 0);

    // Without the disk right no disk is listed, and none is looked for.
    links->book.m_nClientPermission = CLIENT_PERM_PLAYFILE;
    const int rescans = disks.rescans;
    Media()->UpdateMediaTab();
    EXPECT_EQ(disks.rescans, rescans);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), other + "/");
    // A new download location forgets the folders opened from the old one.
    Media()->ClearTree();
    EXPECT_TRUE(Media()->OpenedFolders().empty());
    fs::remove_all(other);
}

TEST_F(RecordedPagesWindow, MediaDropsOpenFilesMoveChannelsAndPlayLogs) {
    ASSERT_NO_FATAL_FAILURE(Open({DeadPort()}, "media-drop"));
    const std::string folder = MakeDownloadFolder();
    CVideoScreen& screen = dlg->VideoScreen();
    const int w = screen.width(), h = screen.height();
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);

    // The recording a.602 plays: after a refill its plain item may not be dropped again.
    dlg->SetPlayFile(folder + "/", "a.602");
    dlg->SetViewMode(VIEW_LOCAL_FILE);
    dlg->SetPlayState(PLAY_FORWARD);
    Media()->UpdateMediaTab();
    EXPECT_FALSE(Media()->DropAllowed(ChildNamed(Downloads(), "a.602")));
    EXPECT_FALSE(Media()->DropAllowed(Downloads()));
    QTreeWidgetItem* b = ChildNamed(Downloads(), "b.603");
    ASSERT_TRUE(Media()->DropAllowed(b));

    // b.603 dropped on the screen: stopped first, opened from the download folder, marked with channels.
    Media()->DropOnScreen(b, w / 2, h / 2);
    ASSERT_EQ(actions.opened.size(), 1u);
    EXPECT_EQ(actions.opened[0], "current:" + folder + "/b.603");
    EXPECT_EQ(actions.states[0], PLAY_FORWARD);
    EXPECT_GE(actions.stops, 1);
    EXPECT_EQ(Media()->OpenItem(), b);
    EXPECT_EQ(b->childCount(), 16);
    EXPECT_FALSE(Media()->DropAllowed(b));  // the marked open item: a drop would do nothing
    EXPECT_TRUE(boxes.empty());

    // Its channel 4 dropped on the lower right cell of the 4x4 grid; the date strip takes nothing.
    screen.SetDivision(16, 1);
    screen.InitPlaybackScreen(0);
    QTreeWidgetItem* ch4 = b->child(3);
    ASSERT_TRUE(Media()->DropAllowed(ch4));
    Media()->DropOnScreen(ch4, 5, 8);
    EXPECT_EQ(screen.GetScreenPosition(3), 3);
    Media()->DropOnScreen(ch4, w - 1, h - 1);
    EXPECT_EQ(screen.GetScreenPosition(3), 15);
    EXPECT_EQ(screen.GetScreenPosition(15), 3);

    // An open that fails stops and says so; nothing stays marked.
    actions.bOpen = false;
    QTreeWidgetItem* clip = ChildNamed(Downloads(), "clip602");
    Media()->DropOnScreen(clip, w / 2, h / 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LoadText(IDS_FILE_NOT_FOUND_RELOAD));
    EXPECT_EQ(MarkedItems(Media()->Tree()), 0);
    // Without the right to open files: the message, and no open.
    actions.bOpen = true;
    links->book.m_nClientPermission = CLIENT_PERM_HDD;
    const size_t opens = actions.opened.size();
    Media()->DropOnScreen(clip, w / 2, h / 2);
    EXPECT_EQ(actions.opened.size(), opens);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], LoadText(IDS_NO_FILE_PLAY_PERMISSION));

    // A log dropped on the screen plays forward from its disk.
    QTreeWidgetItem* log1 = Media()->Tree()->topLevelItem(1)->child(1);
    Media()->DropOnScreen(log1, w / 2, h / 2);
    ASSERT_EQ(actions.played.size(), 1u);
    EXPECT_EQ(actions.played[0], std::make_pair(0, 1));
    EXPECT_EQ(actions.currentLog, 1);
    // While it plays, that log is not dropped again, its channels are.
    EXPECT_FALSE(Media()->DropAllowed(log1));
    actions.playingDisk = 0;
    actions.playingLog = 1;
    EXPECT_TRUE(Media()->DropAllowed(log1->child(0)));
    EXPECT_FALSE(Media()->DropAllowed(Media()->Tree()->topLevelItem(1)->child(2)->child(0)));
}

TEST_F(RecordedPagesWindow, MediaLogMenuViewsAndSaves) {
    ASSERT_NO_FATAL_FAILURE(Open({DeadPort()}, "media-menu"));
    MakeDownloadFolder();
    QTreeWidget* tree = Media()->Tree();
    QTreeWidgetItem* disk = tree->topLevelItem(1);
    QTreeWidgetItem* log2 = disk->child(2);
    EXPECT_TRUE(Media()->HasContextMenu(log2));
    for (QTreeWidgetItem* no : {Downloads(), ChildNamed(Downloads(), "a.602"), disk, log2->child(0)})
        EXPECT_FALSE(Media()->HasContextMenu(no)) << no->text(0).toStdString();

    tree->setCurrentItem(log2);
    Media()->OnTreeView();
    ASSERT_EQ(actions.played.size(), 1u);
    EXPECT_EQ(actions.played[0], std::make_pair(0, 2));
    // Save converts the log; while a recording plays it asks first, then stops it.
    dlg->SetViewMode(VIEW_LOCAL_FILE);
    dlg->SetPlayState(PLAY_FORWARD);
    const int stops = actions.stops;
    Media()->OnTreeSave();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LoadText(IDS_ASK_STOP_PLAYBACK));
    EXPECT_EQ(actions.stops, stops + 1);
    EXPECT_EQ(actions.converted, std::vector<std::string>{"Log2@0:2"});
    // A disk that is no longer known cannot be saved from; played, it falls back to disk 0.
    disks.names = {"sdc.img"};
    tree->setCurrentItem(log2);
    Media()->OnTreeSave();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], LoadText(IDS_NO_BACKUP_LOG_INFO));
    EXPECT_EQ(actions.converted.size(), 1u);
}

namespace {
struct FakeConnector : IPlaybackConnector {
    bool ConnectPlaybackUnit(int unit, const SearchStartTime& start, bool partition) override {
        calls.push_back(unit);
        starts.push_back(start);
        partitions.push_back(partition);
        if (bOk) {
            state->SetViewMode(VIEW_REMOTE_PLAYBACK);
            state->m_bConnected = true;
        }
        return bOk;
    }
    void DisconnectPlayback() override {
        ++disconnects;
        state->m_bConnected = false;
        state->SetViewMode(VIEW_NONE);
    }
    CMainDialogState* state = nullptr;
    bool bOk = true;
    std::vector<int> calls;
    std::vector<SearchStartTime> starts;
    std::vector<bool> partitions;
    int disconnects = 0;
};
}  // namespace

TEST_F(RecordedPagesWindow, PlaybackTreeConnectsUnitsAndSwitchesTheirChannels) {
    ASSERT_NO_FATAL_FAILURE(Open({DeadPort(), DeadPort(), DeadPort()}, "playback-tree"));
    // Unit0 is in both sites: listed once; the units sorted by their text.
    ASSERT_EQ(Units()->text(0), LoadText(IDS_TREE_UNITS));
    ASSERT_EQ(Units()->childCount(), 3);
    EXPECT_EQ(Units()->child(0)->text(0), "Gate1");
    EXPECT_EQ(Units()->child(2)->text(0), "Unit0");
    EXPECT_EQ(CPagePlayback::DataOf(Units()->child(2)), 0);

    FakeConnector connector;
    connector.state = dlg.get();
    Playback()->SetConnector(&connector);
    int refreshes = 0;
    Playback()->SetMediaRefresh([&] { ++refreshes; });
    QTreeWidgetItem* unit = Playback()->FindUnitItem(1);
    ASSERT_NE(unit, nullptr);
    Playback()->SetSearchStartTime({2024, 3, 1, 12, 30, 5});
    Playback()->EventPartitionBox()->click();
    Playback()->Tree()->setCurrentItem(unit);
    Playback()->OnConnect();
    ASSERT_EQ(connector.calls, std::vector<int>{1});
    EXPECT_EQ(connector.starts[0].nHour, 12);
    EXPECT_EQ(connector.starts[0].nSecond, 5);
    EXPECT_TRUE(connector.partitions[0]);
    EXPECT_EQ(Playback()->ConnectedItem(), unit);
    EXPECT_EQ(CPagePlayback::ImageOf(unit), PB_IMG_UNIT_CONNECTED);
    ASSERT_EQ(unit->childCount(), dlg->GetChannelCapacity());
    EXPECT_TRUE(Playback()->MenuFor(unit).bConnectIsDisconnect);
    // A connected unit dropped on the screen does nothing; a viewed channel may be dropped.
    EXPECT_FALSE(Playback()->DropAllowed(unit));
    QTreeWidgetItem* ch2 = unit->child(1);
    EXPECT_TRUE(Playback()->DropAllowed(ch2));

    // View off, Save on and off again: masks and pictures follow; the last save off refreshes the Media page.
    Playback()->Tree()->setCurrentItem(ch2);
    Playback()->OnView();
    EXPECT_EQ(dlg->m_wViewMask.load() >> 1 & 1, 0);
    EXPECT_EQ(CPagePlayback::ImageOf(ch2), PB_IMG_CH_NONE);
    EXPECT_FALSE(Playback()->DropAllowed(ch2));
    Playback()->OnSave();
    EXPECT_EQ(dlg->m_wSaveMask.load(), 1u << 1);
    EXPECT_EQ(CPagePlayback::ImageOf(ch2), PB_IMG_CH_SAVED);
    const PlaybackMenu m = Playback()->MenuFor(ch2);
    EXPECT_FALSE(m.bViewChecked);
    EXPECT_TRUE(m.bSaveChecked);
    EXPECT_EQ(refreshes, 0);
    Playback()->OnSave();
    EXPECT_EQ(dlg->m_wSaveMask.load(), 0u);
    EXPECT_EQ(refreshes, 1);
    // Without the save right saving cannot be switched on.
    links->book.m_nClientPermission = CLIENT_PERM_PLAYFILE;
    Playback()->OnSave();
    EXPECT_EQ(dlg->m_wSaveMask.load(), 0u);

    // Another unit dropped on the screen connects at the picked time; the first shows disconnected.
    QTreeWidgetItem* other = Playback()->FindUnitItem(2);
    CVideoScreen& screen = dlg->VideoScreen();
    Playback()->DropOnScreen(other, 3, 3);  // on the date strip: nothing
    EXPECT_EQ(connector.calls.size(), 1u);
    Playback()->DropOnScreen(other, screen.width() / 2, screen.height() / 2);
    EXPECT_EQ(connector.calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(CPagePlayback::ImageOf(unit), PB_IMG_UNIT_OFF);
    EXPECT_EQ(unit->childCount(), 0);
    EXPECT_EQ(Playback()->ConnectedItem(), other);
    // Disconnect ends the session; a session ended elsewhere shows too.
    Playback()->Tree()->setCurrentItem(other);
    Playback()->OnConnect();
    EXPECT_EQ(connector.disconnects, 1);
    EXPECT_EQ(CPagePlayback::ImageOf(other), PB_IMG_UNIT_OFF);
    EXPECT_EQ(Playback()->ConnectedItem(), nullptr);
    Playback()->MarkConnectedUnit(0);
    EXPECT_EQ(CPagePlayback::ImageOf(Playback()->FindUnitItem(0)), PB_IMG_UNIT_CONNECTED);
    Playback()->OnSessionClosed();
    EXPECT_EQ(CPagePlayback::ImageOf(Playback()->FindUnitItem(0)), PB_IMG_UNIT_OFF);
    // View and Save do nothing outside remote playback.
    const uint16_t view = dlg->m_wViewMask.load();
    Playback()->MarkConnectedUnit(0);
    Playback()->Tree()->setCurrentItem(Playback()->FindUnitItem(0)->child(0));
    Playback()->OnView();
    EXPECT_EQ(dlg->m_wViewMask.load(), view);
    EXPECT_TRUE(boxes.empty());
}

// The Download Location dialog's OK: the messages and what it returns.
TEST_F(RecordedPagesWindow, DownloadLocationRefusesSubFoldersOutsideTheChosenFolder) {
    UiApp();
    const std::string base = JoinPath(UiTestRoot(), "location-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base + "/old");
    {
        CDownloadLocationDlg d;
        d.show();
        d.OnOK();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], LoadText(IDS_DIRECTORY_OPEN_FAILED));
        EXPECT_EQ(d.result(), 0);
        // Browse starts at the current folder; a cancelled browse keeps it.
        std::string started;
        d.SetBrowser([&](QWidget*, const std::string& start) {
            started = start;
            return std::string();
        });
        d.m_strPath = base + "/";
        d.OnBrowse();
        EXPECT_EQ(started, base);
        EXPECT_EQ(d.m_strPath, base + "/");
        d.SetBrowser([&](QWidget*, const std::string&) { return base; });
        d.OnBrowse();
        EXPECT_EQ(d.PathEdit()->text().toStdString(), base);
        for (const char* bad : {"..", "../out", "a/b"}) {
            d.FolderEdit()->setText(QString::fromUtf8(bad));
            d.OnOK();
            EXPECT_EQ(boxes.back(), FormatText(IDS_CANNOT_CREATE_DIRECTORY, base + "/" + bad)) << bad;
            EXPECT_FALSE(d.isHidden()) << bad;
        }
        EXPECT_FALSE(fs::exists(JoinPath(UiTestRoot(), "out")));
        d.FolderEdit()->setText("old");
        d.OnOK();
        EXPECT_EQ(boxes.back(), LoadText(IDS_FOLDER_EXISTS));
        d.FolderEdit()->setText("new");
        d.OnOK();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.m_strResult, base + "/new");
        EXPECT_TRUE(fs::is_directory(base + "/new"));
    }
    fs::remove_all(base);
}

// The pages and the dialog as a person sees them, in both languages.
TEST_F(RecordedPagesWindow, PagesAndDialogAreNamedAndGrabbedInEnglishAndKorean) {
    for (const std::string lang : {"English", "Korean"}) {
        SCOPED_TRACE(lang);
        UseLanguage(lang);
        ASSERT_NO_FATAL_FAILURE(Open({DeadPort(), DeadPort()}, "grab-" + lang));
        MakeDownloadFolder();
        Media()->AddUserFile(dlg->GetFullPath() + "/a.602");
        dlg->TabSheet()->setCurrentIndex(2);
        EXPECT_TRUE(Unnamed(Media()).empty());
        Grab(dlg.get(), "media-page-" + lang);
        FakeConnector connector;
        connector.state = dlg.get();
        Playback()->SetConnector(&connector);
        Playback()->Tree()->setCurrentItem(Playback()->FindUnitItem(0));
        Playback()->OnConnect();
        dlg->TabSheet()->setCurrentIndex(1);
        const std::vector<std::string> unnamed = Unnamed(Playback());
        EXPECT_TRUE(unnamed.empty()) << unnamed.front();
        Grab(dlg.get(), "playback-page-" + lang);
        {
            CDownloadLocationDlg location(dlg.get());
            location.m_strPath = dlg->GetFullPath();
            location.show();
            { const auto u = Unnamed(&location); EXPECT_TRUE(u.empty()) << (u.empty() ? "" : u.front()); }
            Grab(&location, "download-location-" + lang);
            location.reject();
        }
        Playback()->SetConnector(nullptr);
        Close();
    }
}

// A unit of the simulator played back from the Playback page: forward from
// the time picked, then reverse, each channel's recorded picture in its cell.
TEST_F(RecordedPagesWindow, APlaybackUnitOfTheSimulatorPlaysForwardAndReverseIntoTheGrid) {
    Start("[unit]\nvideo = picture\nfield_interval_ms = 2\n");
    ASSERT_NO_FATAL_FAILURE(Open({sim.Unit(0).Port()}, "playback-sim"));
    QTreeWidgetItem* unit = Playback()->FindUnitItem(0);
    ASSERT_NE(unit, nullptr);
    const SearchStartTime asked{2024, 3, 1, 12, 30, 0};
    Playback()->SetSearchStartTime(asked);
    dlg->TabSheet()->setCurrentIndex(1);
    Playback()->Tree()->setCurrentItem(unit);
    Playback()->OnConnect();
    ASSERT_TRUE(boxes.empty()) << boxes.front().toStdString();
    ASSERT_TRUE(dlg->IsConnected());
    EXPECT_EQ(dlg->GetViewMode(), VIEW_REMOTE_PLAYBACK);
    EXPECT_EQ(CPagePlayback::ImageOf(unit), PB_IMG_UNIT_CONNECTED);
    // The stream's thread sends the time picked as the base time.
    EXPECT_TRUE(WaitUntil([&] { return sim.Unit(0).State<CSimSearchState>().BaseTime() == "N20240301123000"; }));
    CSearchStream* stream = dlg->Live().GetSearchStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return stream->FieldsQueued() >= 48; }));
    // Forward: the recorded time runs from the time asked.
    RecordTime t = stream->GetRecordTime();
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wHour, 12);
    EXPECT_EQ(t.wMinute, 30);
    Grab(dlg.get(), "playback-sim-forward");
    // Each cell shows its own channel's picture: the simulator's channel colours differ.
    // (Channel 1 is a dark blue, channel 2 a dark red.)
    QImage img = dlg->grab().toImage();
    auto cellColour = [&](int cell) {
        const CellRect r = dlg->VideoScreen().GetCellRect(4, cell / 4, cell % 4);
        // Near the cell's left edge, above the picture's texts.
        const QPoint p = dlg->VideoScreen().mapTo(
            dlg.get(), QPoint(r.left + (r.right - r.left) / 10, r.top + (r.bottom - r.top) / 6));
        return QColor(img.pixel(p));
    };
    ASSERT_TRUE(WaitUntil([&] {
        img = dlg->grab().toImage();
        const QColor c0 = cellColour(0), c1 = cellColour(1);
        return c0.blue() > c0.red() + 20 && c1.red() > c1.blue() + 20;
    }));

    // Reverse, as the play-reverse button sends it: the recorded time goes back before the time asked.
    dlg->m_nRemotePlayState = REMOTE_PLAY_REVERSE;
    ASSERT_TRUE(WaitUntil([&] {
        const RecordTime r = stream->GetRecordTime();
        return r.wHour == 12 && r.wMinute == 29 && r.wSecond <= 57;
    }));
    EXPECT_GT(Count(sim.Unit(0), "Direct1"), 0u);
    QTest::qWait(400);  // two repaints of the grid
    Grab(dlg.get(), "playback-sim-reverse");

    // Disconnect from the page: the unit is told and the tree shows it.
    Playback()->Tree()->setCurrentItem(unit);
    Playback()->OnConnect();
    EXPECT_FALSE(dlg->IsConnected());
    EXPECT_GT(Count(sim.Unit(0), "Disconnect"), 0u);
    EXPECT_EQ(CPagePlayback::ImageOf(unit), PB_IMG_UNIT_OFF);
}

TEST_F(RecordedPagesWindow, SaveOnAPlaybackChannelWritesItsClipUntilTheSessionEnds) {
    Start("[unit]\nvideo = picture\nfield_interval_ms = 2\n");
    ASSERT_NO_FATAL_FAILURE(Open({sim.Unit(0).Port()}, "playback-save"));
    const std::string folder = JoinPath(root, "saved-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    dlg->SetFullPath(folder);
    QTreeWidgetItem* unit = Playback()->FindUnitItem(0);
    ASSERT_NE(unit, nullptr);
    Playback()->SetSearchStartTime({2024, 3, 1, 12, 30, 0});
    dlg->TabSheet()->setCurrentIndex(1);
    Playback()->Tree()->setCurrentItem(unit);
    Playback()->OnConnect();
    ASSERT_TRUE(dlg->IsConnected());
    CSearchStream* stream = dlg->Live().GetSearchStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return stream->FieldsQueued() >= 16; }));
    // Nothing is saved until a channel's Save is on.
    EXPECT_TRUE(fs::is_empty(folder));

    ASSERT_GE(unit->childCount(), 3);
    QTreeWidgetItem* ch3 = unit->child(2);
    Playback()->Tree()->setCurrentItem(ch3);
    Playback()->OnSave();
    EXPECT_EQ(dlg->m_wSaveMask.load(), 0x0004);
    std::string path;
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& e : fs::directory_iterator(folder))
            if (fs::file_size(e.path()) > 4 * 32) path = e.path().string();
        return !path.empty();
    }));
    EXPECT_EQ(fs::path(path).filename().string().rfind("Unit0_20240301_1230", 0), 0u) << path;
    // Growing: File > Open and Make Video Clip leave it alone.
    EXPECT_TRUE(CFilesInUse::Instance().IsInUse(path));
    Playback()->OnSave();
    EXPECT_EQ(dlg->m_wSaveMask.load(), 0);

    // The session's end closes the clip with its index: channel 3 only, from the time asked on.
    Playback()->Tree()->setCurrentItem(unit);
    Playback()->OnConnect();
    EXPECT_FALSE(dlg->IsConnected());
    EXPECT_FALSE(CFilesInUse::Instance().IsInUse(path));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes, 64u << 20));
    ClipIndex idx;
    ASSERT_TRUE(ReadClipIndexOfBytes(bytes, idx));
    ASSERT_GE(idx.nCount, 1u);
    for (uint32_t i = 0; i < idx.nCount; ++i) {
        ClipRecordHeader h;
        ASSERT_TRUE(ClipRecordHeader::Read(bytes.data() + idx.positions[i], 32, h));
        EXPECT_EQ(h.nChannel, 2) << i;
        EXPECT_EQ(h.wYear, 2024) << i;
        EXPECT_EQ(h.wHour, 12) << i;
        EXPECT_EQ(h.wMinute, 30) << i;
    }
    fs::remove_all(folder);
}

// The program's whole wiring in a real main window, logged in as the
// administrator, driven as a user would: recordings of the download folder
// and the logs of a disk image are listed on the Media page and play from it,
// File > Close and Make Video Clip close what plays.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "addressbook/PasswordHash.h"
#include "app/MyPellamApp.h"
#include "app/ui/ClientLinks.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/CommandIds.h"
#include "platform/DataFiles.h"
#include "platform/RawDisk.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "recorded/DvrDisks.h"
#include "recorded/MediaPageLink.h"
#include "recorded/ui/PagePlayer.h"
#include "tests/app/ui/ModalAnswers.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/UseLanguage.h"
#include "tools/recgen/MotionScene.h"
#include "tools/recgen/RawDiskImage.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"

namespace fs = std::filesystem;

namespace {
// Index of the Media page in TabSheet(). Open selects it, and the first test checks that the play
// button leaves it selected.
constexpr int kMediaTab = 2;

// A null parent ends the loop at once and gives null, so Recording() can be polled while the tree
// still has no top-level item. The match is exact, on column 0, and the first one wins.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    return nullptr;
}

// Open() does the real set-up and each test calls it first; the constructor just prepares folders
// and the message handler. The parameter is a language name, used to load the texts and to tell
// the grabs apart.
struct ClientWindow : ::testing::TestWithParam<const char*> {
    ClientWindow() {
        UiApp();
        SetMinimalPasswordHashCost();
        // Message boxes are collected here instead of being shown, so an unexpected one cannot
        // block the run; the tests end by expecting the list to be empty.
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { boxes.push_back(t.toStdString()); });
        fs::remove_all(root);
        fs::create_directories(downloads);
        fs::create_directories(data);
    }
    ~ClientWindow() override {
        // dlg is still null when an assertion in Open stopped it before the window was made.
        if (dlg) {
            dlg->Playback().DeleteReader();
            dlg->close();
        }
        // The window goes before the links that served it, as in the program.
        dlg.reset();
        // The members would be destroyed in this order anyway, but only after this body. Resetting
        // them here makes sure the window, links and application are gone before their folder is
        // deleted.
        links.reset();
        app.reset();
        CStringTable::Current().UseEnglish();
        // The overload with an error code does not throw when the removal fails, which matters in
        // a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A recording in the download folder and a disk image, named in the
    // settings or on the command line.
    void MakeMedia() {
        MotionSceneSpec spec;
        spec.nSeconds = 20;
        ASSERT_TRUE(WriteFileAtomic(recording, MakeMotionSceneBlockFile(spec)));
        GenDiskScene scene;
        // Two logs let the disk test tell them apart: it plays index 1 from the menu and index 0
        // with the play button.
        scene.nLogs = 2;
        scene.nBlocksPerLog = 4;
        scene.nGapBlocks = 2;
        scene.nRecordsPerBlock = 8;
        scene.bEmptyFields = false;
        ASSERT_TRUE(WriteDemoDiskImage(image, scene));
        settings.WriteProfileString("User Set", "Full Path", downloads);
        // With the image on the command line the setting is written empty, so a listed disk must
        // have come from the argument. Writing the empty value also replaces what an earlier test
        // stored, as wiring.ini lies outside the removed folder.
        settings.WriteProfileString("User Set", "Disk Images", imageOnCommandLine ? std::string() : image);
        // The administrator's book, saved so the log-in finds it.
        CAddressBook setup(data, settings);
        setup.LoadUserFile();
        // Kept in the fixture because the log-in callback in Open needs the same password later,
        // after this temporary book is gone.
        adminPw = setup.DefaultAdminPassword();
        setup.m_strUserName = setup.m_strAdminName;
        ASSERT_TRUE(setup.SaveAddressFile());
        ASSERT_TRUE(setup.SaveUserFile());
    }

    // The order matters: the flag is read by MakeMedia, the files and the saved administrator must
    // exist before the links and window are built, and the language must be set before the window
    // takes its texts. On return the administrator is logged in and the Media page is in front.
    void Open(bool onCommandLine = false) {
        imageOnCommandLine = onCommandLine;
        // A failed ASSERT leaves just the function it stands in. The wrapper makes Open return
        // too, instead of going on without texts or media.
        ASSERT_NO_FATAL_FAILURE(UseLanguage(GetParam()));
        ASSERT_NO_FATAL_FAILURE(MakeMedia());
        app = std::make_unique<CMyPellamApp>(settings, ResourceDirectory());
        const std::string arg = "--disk-image=" + image;
        // argv[0] stands for the program name, as in main, so the count is 2. The second entry
        // points into arg, which therefore has to outlive the call that parses it.
        const char* argv[] = {"quelt-dvr-client", arg.c_str()};
        links = std::make_unique<CClientLinks>(data, settings,
                                               imageOnCommandLine ? DiskImagesFromArgs(2, argv) : std::vector<std::string>());
        dlg = std::make_unique<CMyPellamDlg>(*app, links->Hooks());
        links->Attach(*dlg);
        CAddressBook& book = links->Book();
        // Takes the place of the log-in dialog. The lambda keeps a reference to the book owned by
        // links, one more reason for the window to be destroyed before links. A Login result of 1
        // counts as success.
        dlg->SetLoginDialog([&book, this](CMyPellamDlg&) { return book.Login(book.m_strAdminName, adminPw) == 1; });
        ASSERT_TRUE(dlg->OnInitDialog());
        dlg->resize(1026, 744);
        dlg->show();
        // The start-up log-in has not necessarily run when OnInitDialog returns, so the count is
        // polled while events are processed.
        ASSERT_TRUE(WaitUntil([&] { return dlg->StartupLoginCount() == 1; }));
        ASSERT_TRUE(book.IsLoggedIn());
        // The log-in rebuilds the Media tree once more, queued: let it run before items are held.
        QTest::qWait(100);
        ASSERT_NE(Media(), nullptr);
        dlg->TabSheet()->setCurrentIndex(kMediaTab);
    }

    CPagePlayer* Media() const { return links->RecordedPages().MediaPage(); }
    QTreeWidget* Tree() const { return Media()->Tree(); }
    // Gives null while the tree is empty. The first test checks that this item really carries the
    // download folder's path.
    QTreeWidgetItem* Downloads() const { return Tree()->topLevelItem(0); }
    // Looked up afresh on each call, because a rebuilt tree would leave a stored item pointer
    // dangling.
    QTreeWidgetItem* Recording() const { return ChildNamed(Downloads(), "yard.602"); }
    // Compares by containment, so the label may hold more than the file name, such as its path.
    QTreeWidgetItem* DiskItem() const {
        const QString name = QString::fromStdString(image);
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            if (Tree()->topLevelItem(i)->text(0).contains(QFileInfo(name).fileName())) return Tree()->topLevelItem(i);
        return nullptr;
    }
    bool Run(int id) { return dlg->Commands()->Execute(id); }
    // click() does nothing on a disabled button and reports no error, so callers check the
    // resulting state afterwards.
    void Click(int id) {
        auto* b = qobject_cast<QAbstractButton*>(dlg->Control(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }
    // Pictures are drawn into the grid: the screen no longer shows what it did before.
    bool PicturesArrive(const QImage& before) {
        // The caller must take the earlier picture before it starts playback; otherwise the first
        // frame may already be in it. The wait ends after 10 seconds.
        return WaitUntil([&] { return dlg->VideoScreen().CopyScreenImage() != before; }, 10000);
    }
    // Mode and play state alone would also hold if the engine had stopped behind them, so a
    // running worker is required as well.
    bool Plays(ViewMode mode) {
        const MultiReader* r = dlg->Playback().Reader();
        return dlg->GetViewMode() == mode && dlg->GetPlayState() == PLAY_FORWARD && r && r->IsWorkerRunning();
    }
    // A reader may still exist after closing as long as its worker has stopped. The page must also
    // have dropped its mark on the open item.
    bool Closed() {
        const MultiReader* r = dlg->Playback().Reader();
        return dlg->GetViewMode() == VIEW_NONE && (!r || !r->IsWorkerRunning()) && !Media()->OpenItem();
    }
    // Pending events are handled first so the picture shows the finished layout. The language in
    // the name, as in wiring-media-English.png, keeps the two runs from overwriting each other.
    void Grab(const std::string& step) {
        QDir dir(QStringLiteral(QDVR_GRAB_DIR));
        dir.mkpath(".");
        QApplication::processEvents();
        EXPECT_TRUE(dlg->grab().save(dir.filePath(QString::fromStdString("wiring-" + step + "-" + GetParam() + ".png"))));
    }

    // The paths are built from one another, so their declaration order matters: root first, then
    // downloads and image, and recording after downloads.
    std::string root = JoinPath(UiTestRoot(), "wiring-" + std::to_string(::getpid()));
    std::string downloads = JoinPath(root, "downloads");
    std::string data = JoinPath(root, "data");
    std::string recording = JoinPath(downloads, "yard.602");
    std::string image = JoinPath(root, "dvr-disk.img");
    std::string adminPw;
    bool imageOnCommandLine = false;
    std::vector<std::string> boxes;
    CWindowTestGuard guard;
    CSettingsStore settings{JoinPath(UiTestRoot(), "wiring.ini")};
    std::unique_ptr<CMyPellamApp> app;
    std::unique_ptr<CClientLinks> links;
    std::unique_ptr<CMyPellamDlg> dlg;
};
}  // namespace

TEST_P(ClientWindow, DownloadFolderRecordingOpensFromTheMediaPageAndFileCloseClosesIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(WaitUntil([&] { return Recording() != nullptr; })) << "the download folder's recording is listed";
    EXPECT_EQ(Downloads()->text(0).toStdString(), downloads);
    Grab("media");

    // Dragged onto the screen.
    QTreeWidgetItem* item = Recording();
    ASSERT_TRUE(Media()->DropAllowed(item));
    QImage before = dlg->VideoScreen().CopyScreenImage();
    Media()->DropOnScreen(item, dlg->VideoScreen().width() / 2, dlg->VideoScreen().height() / 2);
    // Checked without waiting: the drop has to start playback before it returns. The disk log test
    // polls for the same state instead.
    ASSERT_TRUE(Plays(VIEW_LOCAL_FILE));
    EXPECT_EQ(Media()->OpenItem(), Recording()) << "the page marks what plays";
    ASSERT_TRUE(PicturesArrive(before));
    Grab("dropped");

    ASSERT_TRUE(Run(ID_FILE_CLOSE));
    EXPECT_TRUE(WaitUntil([&] { return Closed(); }));
    Grab("closed");

    // Selected, then the play button.
    Tree()->setCurrentItem(Recording());
    // Taken again after closing, since the earlier picture would differ from the present screen
    // before playback had drawn anything.
    before = dlg->VideoScreen().CopyScreenImage();
    ASSERT_NO_FATAL_FAILURE(Click(ID_NEXT_RECORDING));
    ASSERT_TRUE(Plays(VIEW_LOCAL_FILE));
    EXPECT_EQ(Media()->OpenItem(), Recording());
    EXPECT_EQ(dlg->TabSheet()->currentIndex(), kMediaTab);
    ASSERT_TRUE(PicturesArrive(before));
    Grab("play-button");

    // Make Video Clip (offered once the recording is paused) closes it before it asks where the movie goes.
    ASSERT_NO_FATAL_FAILURE(Click(ID_PAUSE));
    EXPECT_EQ(Media()->OpenItem(), Recording());
    CModalAnswers answers;
    // The answers are queued before the command runs because its dialogs open during Run. The
    // first one chooses the recording to convert, the second meets the save dialog.
    answers.Then([this](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        EXPECT_TRUE(AcceptFileDialog(fd, QString::fromStdString(downloads), QStringLiteral("yard.602")));
    });
    bool closedBeforeSave = false;
    answers.Then([this, &closedBeforeSave](QWidget* w) {
        // The export has the screen now: the recording is closed and its engine gone.
        closedBeforeSave = dlg->GetViewMode() == VIEW_AVI_EXPORT && !Media()->OpenItem() && !dlg->Playback().Reader();
        Grab("clip-save");
        // Cancelling here means no movie may be written, which the check for yard.602.avi
        // confirms.
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    ASSERT_TRUE(Run(ID_MAKE_VIDEO_CLIP));
    EXPECT_TRUE(answers.Done());
    EXPECT_TRUE(closedBeforeSave);
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(fs::exists(recording + ".avi"));
    // The streamed part is evaluated just when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_P(ClientWindow, DiskImageLogsAreListedAndPlayFromTheMediaPage) {
    ASSERT_NO_FATAL_FAILURE(Open(true));
    ASSERT_TRUE(WaitUntil([&] { return DiskItem() != nullptr; })) << "the disk image is listed";
    QTreeWidgetItem* disk = DiskItem();
    // Matches nLogs = 2 in the generated scene. Labels count from zero, so child 1 is Log1.
    ASSERT_EQ(disk->childCount(), 2);
    EXPECT_EQ(disk->child(1)->text(0), QStringLiteral("Log1"));
    disk->setExpanded(true);
    Grab("disk-listed");

    // View from the log's menu.
    Tree()->setCurrentItem(DiskItem()->child(1));
    QImage before = dlg->VideoScreen().CopyScreenImage();
    Media()->OnTreeView();
    ASSERT_TRUE(WaitUntil([&] { return Plays(VIEW_RAW_DISK); }));
    // The log index equals the child's position in the tree; had the selection been ignored, log 0
    // could be playing instead.
    EXPECT_EQ(dlg->Playback().Disks().GetCurrentDiskLog(), 1);
    ASSERT_TRUE(PicturesArrive(before));
    Grab("disk-view");

    ASSERT_TRUE(Run(ID_FILE_CLOSE));
    EXPECT_TRUE(WaitUntil([&] { return Closed(); }));

    // The play button with the other log selected.
    Tree()->setCurrentItem(DiskItem()->child(0));
    ASSERT_NO_FATAL_FAILURE(Click(ID_NEXT_RECORDING));
    ASSERT_TRUE(WaitUntil([&] { return Plays(VIEW_RAW_DISK); }));
    EXPECT_EQ(dlg->Playback().Disks().GetCurrentDiskLog(), 0);
    Grab("disk-play-button");

    // Make Video Clip closes the paused disk log first, cancelled or not.
    ASSERT_NO_FATAL_FAILURE(Click(ID_PAUSE));
    ASSERT_EQ(dlg->GetPlayState(), PLAY_PAUSED);
    CModalAnswers answers;
    answers.Then([this](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        EXPECT_TRUE(AcceptFileDialog(fd, QString::fromStdString(downloads), QStringLiteral("yard.602")));
    });
    answers.Then([](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    ASSERT_TRUE(Run(ID_MAKE_VIDEO_CLIP));
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Runs both tests in both languages, four runs in all. The strings are passed to UseLanguage and
// end up in the grab names.
INSTANTIATE_TEST_SUITE_P(Languages, ClientWindow, ::testing::Values("English", "Korean"));

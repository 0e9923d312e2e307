// Make Video Clip from the main window's command: the file dialogs, the codec
// chooser and the progress window answered as a user would, the movie read
// back by ffprobe, and Cancel from the progress window.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <thread>

#include "addressbook/AddressBook.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainToolBar.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/ProgressDlg.h"
#include "app/ui/VideoClipLink.h"
#include "platform/DataFiles.h"
#include "recorded/ui/CodecChooserDlg.h"
#include "tests/app/ui/ModalAnswers.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/common/UseLanguage.h"
#include "tests/recorded/JobFakes.h"
#include "tools/recgen/MotionScene.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"

namespace {
std::string GrabDir() {
    const std::string dir = JoinPath(QDVR_BINARY_DIR_FOR_GRABS, "grabs");
    std::filesystem::create_directories(dir);
    return dir;
}

// Pending layout and paint events are handled first, so that the picture shows the window's
// current state.
void Grab(QWidget& w, const std::string& name) {
    QCoreApplication::processEvents();
    w.grab().save(QString::fromStdString(JoinPath(GrabDir(), name + ".png")));
}

// The main window logged in as the administrator, with Make Video Clip attached.
struct Window {
    // Members are built from top to bottom and destroyed in reverse. Keep this order: app takes
    // settings, accounts takes book and menu takes accounts, while dlg comes after all of them and
    // so is destroyed before the objects attached to it.
    CWindowTestGuard guard;
    CSettingsStore settings{JoinPath(UiTestRoot(), "videoclip.ini")};
    CMyPellamApp app{settings, ResourceDirectory()};
    CAddressBook book;
    CAddressBookLink accounts{book};
    CMainMenu menu{accounts, nullptr};
    CVideoClipLink clips;  // outlives the window, as in the program
    CMainDialogHooks hooks;
    std::unique_ptr<CMyPellamDlg> dlg;
    std::vector<QString> boxes;
    CTempFolder dir;

    Window() {
        UiApp();
        // Message texts are collected in boxes instead of being shown. The lambda holds this, so a
        // Window must stay where it was built.
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { boxes.push_back(t); });
        hooks.pAccounts = &accounts;
        dlg = std::make_unique<CMyPellamDlg>(app, hooks);
        accounts.Attach(*dlg);
        // The login is answered with false in place of a dialog, so no modal window waits for
        // input. The logged-in state is written straight into book below.
        dlg->SetLoginDialog([](CMyPellamDlg&) { return false; });
        menu.Attach(*dlg);
        // This follows menu.Attach because the clip link is joined through the menu's entry
        // points.
        clips.Attach(*dlg, menu.EntryPoints());
        dlg->OnInitDialog();
        book.m_bLoggedIn = book.m_bAdminLoggedIn = true;
        book.m_strUserName = "admin";
        // -1 has all bits set, so no permission bit is missing from the mask.
        book.m_nClientPermission = -1;
    }

    // Runs the command and waits for the export it started to end.
    bool RunCommand() {
        if (!dlg->Commands()->Execute(ID_MAKE_VIDEO_CLIP)) return false;
        // Both the job and its window must be gone. Progress() is tested for null first because a
        // run that ends in the dialogs may never have made the window; such a run passes this wait
        // at once.
        return WaitUntil([&] { return !dlg->IsJobRunning() && !(clips.Progress() && clips.Progress()->isVisible()); },
                         60000);
    }
};

// A window the script did not expect fails the test and is closed, so nothing waits for a click.
void Unexpected(QWidget* w) {
    // ADD_FAILURE does not leave the test, so the code goes on to reject the dialog and release
    // the modal loop that is waiting on it.
    auto* box = qobject_cast<QMessageBox*>(w);
    ADD_FAILURE() << "unexpected " << w->metaObject()->className() << " " << (box ? box->text().toStdString() : "");
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
}

// The file dialog's answer: the file given, after a grab when a name is given.
CModalAnswers::Answer PickFile(const std::string& path, std::string grab = {}, QString* shownName = nullptr) {
    // The answer runs later, so path and grab are captured by value. shownName is copied as a
    // pointer, and the string it points to must outlive the answer.
    return [=](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        if (!fd) return Unexpected(w);
        if (shownName) {
            // The proposed name is read before selectFile or the accept step below can replace it.
            // If no edit of that name is found, *shownName keeps its old value.
            auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (edit) *shownName = edit->text();
        }
        // The name is taken in the dialog's folder: go there first.
        const QFileInfo fi(QString::fromStdString(path));
        if (!grab.empty()) {
            fd->setDirectory(fi.absolutePath());
            fd->selectFile(fi.fileName());
            Grab(*fd, grab);
        }
        if (!AcceptFileDialog(fd, fi.absolutePath(), fi.fileName())) ADD_FAILURE() << "the file dialog took no " << path;
    };
}

CModalAnswers::Answer ChooseCodec(AviCodec codec, std::string grab = {}) {
    return [=](QWidget* w) {
        auto* chooser = qobject_cast<CCodecChooserDlg*>(w);
        if (!chooser) return Unexpected(w);
        if (!grab.empty()) Grab(*chooser, grab);
        // The list position stands for the codec: 1 is Motion JPEG and 0 is uncompressed.
        // Reordering the chooser's entries would break this choice.
        chooser->Compressor()->setCurrentIndex(codec == AviCodec::MotionJpeg ? 1 : 0);
        // The button is found by comparing its caption with the dialog's own text for control 1,
        // so the same code works in each language.
        for (auto* b : chooser->findChildren<QPushButton*>())
            if (b->text() == chooser->ControlText(1)) b->click();
    };
}

// Returns the class and object names of the buttons, combo boxes and progress bars that have no
// accessible name. A name made of blanks counts as missing, and an empty result means that all of
// them are named.
std::vector<std::string> UnnamedControls(QWidget& window) {
    std::vector<std::string> unnamed;
    for (QWidget* c : window.findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(c) && !qobject_cast<QComboBox*>(c) && !qobject_cast<QProgressBar*>(c))
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.push_back(c->metaObject()->className() + (" " + c->objectName().toStdString()));
    }
    return unnamed;
}

// A missing key gives an empty string, so the comparison fails and shows the expected value
// instead of throwing.
std::string Val(const std::map<std::string, std::string>& m, const char* k) {
    auto it = m.find(k);
    return it == m.end() ? std::string() : it->second;
}
}  // namespace

TEST(VideoClip, BlockFileAndClipExportFromTheCommand) {
    ASSERT_TRUE(HaveFfprobe()) << "ffprobe (Debian's ffmpeg, scripts/install-deps) is needed";
    Window w;
    // The same spec is changed later to make the clip, so the fields set here carry over into the
    // second export.
    MotionSceneSpec spec;
    spec.nSeconds = 3;
    spec.nAudioBytes = 2000;
    const std::string src = w.dir.File("scene.602");
    const std::vector<uint8_t> bytes = MakeMotionSceneBlockFile(spec);
    ASSERT_TRUE(WriteBytes(src, bytes));
    // A recording being played: the command closes it first.
    w.dlg->SetViewMode(VIEW_LOCAL_FILE);
    w.dlg->SetPlayState(PLAY_PAUSED);
    w.dlg->Playback().SetReader(
        std::make_unique<MultiReader>(src, &w.dlg->Playback(), false, 1610, int64_t(bytes.size())));
    // This pointer is kept for comparison alone. The command may destroy the reader, so it must
    // not be dereferenced afterwards.
    const MultiReader* played = w.dlg->Playback().Reader();

    w.dlg->ToolBar()->List(CMainToolBar::kImageSizeId)->setCurrentIndex(0);
    CModalAnswers answers;
    QString proposed;
    // Answers are used in the order they are queued: the recording to open, the movie to write,
    // then the codec. Done() later confirms that the command asked for all three.
    answers.Then(PickFile(src));
    answers.Then(PickFile(w.dir.File("block.avi"), {}, &proposed));
    answers.Then(ChooseCodec(AviCodec::Uncompressed));
    ASSERT_TRUE(w.RunCommand());
    EXPECT_TRUE(answers.Done());
    // The save dialog proposes the recording's name without its extension: scene.602 becomes
    // scene.
    EXPECT_EQ(proposed, "scene");
    EXPECT_NE(w.dlg->Playback().Reader(), played);
    EXPECT_EQ(w.dlg->GetViewMode(), VIEW_NONE);
    EXPECT_EQ(w.dlg->GetPlayFile(), "scene.602");
    // The uncompressed movie was confirmed (the handler answers the warning's Yes).
    ASSERT_EQ(w.boxes.size(), 1u);
    EXPECT_EQ(w.boxes[0], LoadText(IDS_NO_COMPRESS_WARNING));
    auto streams = ProbeStreams(w.dir.File("block.avi"));
    // The scene was given audio bytes, so a sound stream is expected after the video stream.
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(Val(streams[0], "codec_name"), "rawvideo");
    EXPECT_EQ(Val(streams[0], "width"), "320");
    EXPECT_EQ(Val(streams[0], "r_frame_rate"), "30/1");
    // With nSeconds = 3 this is 15 * (2 * 3 - 1) + 1 = 76 frames.
    EXPECT_EQ(Val(streams[0], "nb_read_frames"), std::to_string(15 * (2 * spec.nSeconds - 1) + 1));
    EXPECT_EQ(Val(streams[1], "codec_name"), "pcm_u8");
    EXPECT_EQ(Val(streams[1], "sample_rate"), "12000");

    // A clip of channel 2 in Motion JPEG at 640 x 480; the screen takes the clip's model.
    spec.nChannel = 2;
    spec.nOtherChannel = -1;
    const std::string clip = WriteClip(w.dir.Path(), MakeMotionSceneClip(spec), 1600, false);
    ASSERT_FALSE(clip.empty());
    w.dlg->ToolBar()->List(CMainToolBar::kImageSizeId)->setCurrentIndex(2);
    // List positions count from 0, so position 2 matches spec.nChannel = 2 above.
    w.dlg->ToolBar()->List(CMainToolBar::kChannelId)->setCurrentIndex(2);
    w.boxes.clear();
    answers.Then(PickFile(clip));
    // The name is given without an extension; the movie is looked for below as clip.avi.
    answers.Then(PickFile(w.dir.File("clip")));
    answers.Then(ChooseCodec(AviCodec::MotionJpeg));
    ASSERT_TRUE(w.RunCommand());
    EXPECT_TRUE(answers.Done());
    EXPECT_TRUE(w.boxes.empty());
    EXPECT_EQ(w.dlg->m_Model.m_nModelCode.load(), 1600);
    streams = ProbeStreams(w.dir.File("clip.avi"));
    // spec still has nAudioBytes = 2000, yet the movie made from a clip is expected to hold the
    // video stream alone.
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(Val(streams[0], "codec_name"), "mjpeg");
    EXPECT_EQ(Val(streams[0], "width"), "640");
    EXPECT_EQ(Val(streams[0], "height"), "480");
    // With nSeconds = 3 this is 30 * (3 - 1) + 2 = 62 frames.
    EXPECT_EQ(Val(streams[0], "nb_read_frames"), std::to_string(30 * (spec.nSeconds - 1) + 2));

    // Replacing an existing movie is asked in the program's language; No asks for another name.
    std::filesystem::remove(w.dir.File("clip.avi"));
    // Four bytes are enough to tell the old file from a movie: if its size is still 4 afterwards,
    // it was not replaced.
    ASSERT_TRUE(WriteBytes(w.dir.File("old.avi"), std::vector<uint8_t>(4, 1)));
    w.boxes.clear();
    // The empty handler takes away the recorder, so the question opens as a real QMessageBox that
    // the queued answer can inspect and click.
    SetMessageBoxHandler({});
    answers.Then(PickFile(clip));
    answers.Then(PickFile(w.dir.File("old.avi")));
    answers.Then([](QWidget* box) {
        auto* mb = qobject_cast<QMessageBox*>(box);
        if (!mb) return Unexpected(box);
        EXPECT_EQ(mb->text(), LoadText(IDS_FILE_EXISTS_REPLACE));
        // No is recognised by its role or standard button, not by its caption, which depends on
        // the language.
        for (QAbstractButton* b : mb->buttons())
            if (mb->buttonRole(b) == QMessageBox::NoRole || mb->standardButton(b) == QMessageBox::No) b->click();
    });
    // After No the file dialog must come back. Rejecting it ends the command without an export,
    // which RunCommand still reports as true.
    answers.Then([](QWidget* fd) {
        if (!qobject_cast<QFileDialog*>(fd)) return Unexpected(fd);
        static_cast<QDialog*>(fd)->reject();
    });
    ASSERT_TRUE(w.RunCommand());
    EXPECT_TRUE(answers.Done());
    EXPECT_EQ(std::filesystem::file_size(w.dir.File("old.avi")), 4u);
    EXPECT_FALSE(std::filesystem::exists(w.dir.File("clip.avi")));
    EXPECT_EQ(w.dlg->GetViewMode(), VIEW_NONE);
}

TEST(VideoClip, CancelInTheProgressWindowRemovesThePart) {
    Window w;
    MotionSceneSpec spec;
    spec.nSeconds = 4;
    const std::string src = w.dir.File("long.602");
    ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
    // The decoder lock is held until Cancel is clicked, so the job is surely running then.
    std::atomic<bool> clicked{false};
    std::thread holder;
    std::atomic<bool> held{false};
    // held tells the test that the lock has been taken. Without that wait, the export could get
    // the lock first and finish before Cancel is clicked.
    holder = std::thread([&] {
        std::lock_guard<std::mutex> lock(CodecMutex());
        held = true;
        while (!clicked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // clicked is set just before the button is clicked, so the lock is kept a little longer to
        // let the cancel request arrive before decoding can go on.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CModalAnswers answers;
    answers.Then(PickFile(src));
    answers.Then(PickFile(w.dir.File("cancel.avi")));
    answers.Then(ChooseCodec(AviCodec::MotionJpeg));
    // Execute is called directly because RunCommand would wait for the job to end, while the job
    // is waiting for a lock that is released only after the click.
    ASSERT_TRUE(w.dlg->Commands()->Execute(ID_MAKE_VIDEO_CLIP));
    ASSERT_TRUE(WaitUntil([&] { return w.clips.Progress() && w.clips.Progress()->isVisible(); }, 15000));
    // The reference is used again after the cancel, so the test relies on the progress window
    // being hidden then, not destroyed.
    CProgressDlg& progress = *w.clips.Progress();
    EXPECT_EQ(progress.windowTitle(), LoadText(IDS_CONVERTING_FILE));
    // The job is blocked on the decoder lock, so no progress can have changed the starting text.
    EXPECT_EQ(progress.StatusLabel()->text(), "0 %");
    EXPECT_TRUE(w.dlg->IsJobRunning());
    EXPECT_EQ(w.dlg->GetViewMode(), VIEW_AVI_EXPORT);
    clicked = true;
    progress.CancelButton()->click();
    holder.join();
    ASSERT_TRUE(WaitUntil([&] { return !progress.isVisible() && !w.dlg->IsJobRunning(); }, 15000));
    EXPECT_FALSE(std::filesystem::exists(w.dir.File("cancel.avi")));
    // The final name alone would not show a leftover: the folder is also searched for names
    // containing .part-, the mark of an unfinished movie.
    for (auto& e : std::filesystem::directory_iterator(w.dir.Path()))
        EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << e.path();
    EXPECT_EQ(w.dlg->GetViewMode(), VIEW_NONE);
    EXPECT_TRUE(w.boxes.empty());
    // No late progress brings the window back.
    QTest::qWait(100);
    EXPECT_FALSE(progress.isVisible());
}

// Every window of the command in English and Korean, grabbed under build/grabs.
TEST(VideoClip, WindowsInBothLanguages) {
    for (const char* lang : {"English", "Korean"}) {
        SCOPED_TRACE(lang);
        // The language is chosen before Window is built, so that the menu and dialogs take their
        // texts in it.
        UseLanguage(lang);
        // The tag keeps the two rounds' pictures apart, as in videoclip-en-open.png and
        // videoclip-ko-open.png.
        const std::string tag = std::string("videoclip-") + (std::string(lang) == "English" ? "en" : "ko");
        Window w;
        MotionSceneSpec spec;
        spec.nSeconds = 2;
        const std::string src = w.dir.File("scene.602");
        ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
        // The dialogs on the way to an empty movie of channel 16: the part goes with its message.
        w.dlg->ToolBar()->List(CMainToolBar::kChannelId)->setCurrentIndex(15);
        CModalAnswers answers;
        QString title;
        // PickFile's answer is wrapped so that the title is read while the dialog is still open;
        // pick then accepts the file and closes it.
        answers.Then([&, pick = PickFile(src, tag + "-open")](QWidget* fd) {
            title = fd->windowTitle();
            pick(fd);
        });
        answers.Then(PickFile(w.dir.File("empty.avi"), tag + "-save"));
        answers.Then(ChooseCodec(AviCodec::MotionJpeg, tag + "-codec"));
        ASSERT_TRUE(w.RunCommand());
        EXPECT_TRUE(answers.Done());
        // The message may arrive after the job and its window have gone, so it is waited for
        // separately.
        ASSERT_TRUE(WaitUntil([&] { return !w.boxes.empty(); }, 5000));
        EXPECT_EQ(w.boxes.back(), LoadText(IDS_CHANNEL_NO_IMAGE));
        EXPECT_FALSE(std::filesystem::exists(w.dir.File("empty.avi")));
        // The menu item's words, without its accelerator and dots.
        EXPECT_EQ(title, std::string(lang) == "English" ? QStringLiteral("Make Video Clip")
                                                        : QStringLiteral("동영상 클립 만들기"));

        // The chooser is shown without its own modal loop, so show() returns at once and the
        // checks need no queued answer.
        CCodecChooserDlg chooser(w.dlg.get());
        chooser.show();
        EXPECT_EQ(chooser.windowTitle(), DialogCaption(CCodecChooserDlg::IDD));
        EXPECT_EQ(chooser.Compressor()->itemText(1), LoadText(IDS_CODEC_MOTION_JPEG));
        EXPECT_EQ(UnnamedControls(chooser), std::vector<std::string>{});
        chooser.hide();

        CProgressDlg progress(w.dlg.get());
        progress.SetTitle(LoadText(IDS_CONVERTING_FILE));
        progress.SetRange(1, 100);
        progress.SetStatusText(QStringLiteral("37 %"));
        // The bar and its text are set separately; both say 37 so that the picture is consistent.
        progress.SetPos(37);
        progress.show();
        EXPECT_EQ(UnnamedControls(progress), std::vector<std::string>{});
        Grab(progress, tag + "-progress");
        progress.hide();
        for (uint32_t id : {IDS_NO_COMPRESS_WARNING, IDS_CHANNEL_NO_IMAGE, IDS_FILE_CORRUPTED}) {
            // Of the three messages only the compression warning is a question to answer, so it
            // alone gets Yes and No; the others get OK.
            auto box = CreateMessageBox(w.dlg.get(), LoadText(id), MessageIcon::Question,
                                        id == IDS_NO_COMPRESS_WARNING ? MessageButtons::YesNo : MessageButtons::Ok);
            box->show();
            Grab(*box, tag + "-message-" + std::to_string(id));
        }
        auto box = CreateMessageBox(w.dlg.get(), FormatText(IDS_AVI_REPLACES_RECORDING, src), MessageIcon::Exclamation);
        box->show();
        Grab(*box, tag + "-message-replaces");
    }
    // English is set again so that later tests in the same process do not run in Korean, the last
    // language of the loop.
    UseLanguage("English");
}

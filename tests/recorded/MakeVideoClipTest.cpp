// Make Video Clip's order of questions and its ways out, over scripted answers.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "platform/StringIds.h"
#include "recorded/FilesInUse.h"
#include "recorded/MakeVideoClip.h"
#include "recorded/MultiReader.h"
#include "tests/recorded/JobFakes.h"
#include "tools/recgen/MotionScene.h"

namespace {
// Answers each question from its script; an empty script answers Cancel.
struct CScriptedSteps : IVideoClipSteps {
    std::vector<std::string> recordings;
    std::deque<std::string> aviPaths;
    std::deque<AviCodec> codecs;
    std::deque<bool> proceed;
    std::vector<std::string> log;  // what was asked and done, in order
    std::vector<uint32_t> messages;
    std::vector<std::string> proposed;
    int nSize = 0, nChannel = 0;

    std::vector<std::string> AskRecordings() override {
        log.push_back("open");
        return recordings;
    }
    // The proposed path is noted even when the answer is Cancel, so a test can check it without
    // exporting.
    bool AskAviPath(const std::string& start, std::string& chosen) override {
        log.push_back("save");
        proposed.push_back(start);
        if (aviPaths.empty()) return false;
        chosen = aviPaths.front();
        aviPaths.pop_front();
        return true;
    }
    // Answers are used up in order, and running out is how a case says that the user cancelled.
    bool AskCodec(AviCodec& codec) override {
        log.push_back("codec");
        if (codecs.empty()) return false;
        codec = codecs.front();
        codecs.pop_front();
        return true;
    }
    bool AskProceedUncompressed() override {
        log.push_back("warn");
        // Read before the pop; an empty script means no.
        const bool yes = !proceed.empty() && proceed.front();
        if (!proceed.empty()) proceed.pop_front();
        return yes;
    }
    // Messages are kept apart from the log, so their order among the questions is not checked.
    void ShowMessage(uint32_t id, const std::string&) override { messages.push_back(id); }
    void SetCurrentRecording(const std::string&, const std::string& name) override { log.push_back("set " + name); }
    void CloseCurrentRecording() override { log.push_back("close"); }
    void DeleteReader() override { log.push_back("delete"); }
    void SetRecordingFormat(int model, bool pal, bool setModel) override {
        // Gives for example "format 1610 pal", with " model" added when the model is to be set as
        // well.
        log.push_back("format " + std::to_string(model) + (pal ? " pal" : " ntsc") + (setModel ? " model" : ""));
    }
    int ImageSizeIndex() const override { return nSize; }
    int ChannelIndex() const override { return nChannel; }
};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += (s.empty() ? "" : ", ") + e;
    return s;
}
}  // namespace

TEST(MakeVideoClip, NamesOfTheMovie) {
    EXPECT_EQ(ProposedAviPath("/rec/a_b.602"), "/rec/a_b");
    // Not a full .602 ending, so nothing is cut.
    EXPECT_EQ(ProposedAviPath("x.6"), "x.6");
    struct {
        const char* chosen;
        const char* path;
    } names[] = {{"/m/clip", "/m/clip.avi"}, {"/m/clip.avi", "/m/clip.avi"}, {"/m.d/clip", "/m.d/clip.avi"},
                 {"/m/clip.AVI", "/m/clip.AVI"}};
    // A dot in a folder name is no extension, so "/m.d/clip" still gets ".avi", while ".AVI"
    // counts as one already.
    for (auto& n : names) EXPECT_EQ(WithAviExtension(n.chosen), n.path) << n.chosen;
}

TEST(MakeVideoClip, WaysOutStartNothingAndLeaveTheViewIdle) {
    CTempFolder dir;
    MotionSceneSpec spec;
    spec.nSeconds = 2;
    const std::string src = dir.File("scene.603");
    ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
    const std::string junk = dir.File("junk.602");
    ASSERT_TRUE(WriteBytes(junk, std::vector<uint8_t>(100, 7)));
    // A download or a clip writer holds it while it grows.
    const std::string writing = dir.File("writing.603");
    ASSERT_TRUE(WriteBytes(writing, MakeMotionSceneBlockFile(spec)));
    // Held to the end of the test, so the case that opens this file finds it in use.
    CFileInUseLock held(writing);
    // A row is the script plus what must come of it. The log tells how far the command got: a path
    // list that runs out is a cancelled save dialog, a codec list that runs out a cancelled codec
    // dialog. In the row that offers the recording as its own target, the first path brings a
    // message and a second save question, and only then is the codec asked.
    struct Case {
        const char* name;
        std::vector<std::string> recordings;
        std::deque<std::string> aviPaths;
        std::deque<AviCodec> codecs;
        std::vector<uint32_t> messages;
        const char* log;
    } cases[] = {
        {"open cancelled", {}, {}, {}, {}, "open"},
        {"several files", {src, junk}, {}, {}, {}, "open"},
        {"missing file", {dir.File("gone.602")}, {}, {}, {IDS_FILE_NOT_FOUND}, "open"},
        {"not a recording", {junk}, {}, {}, {IDS_FILE_CORRUPTED}, "open, set junk.602, close, delete"},
        {"save cancelled", {src}, {}, {}, {}, "open, set scene.603, close, delete, format 1610 pal, save"},
        {"still being written", {writing}, {}, {}, {IDS_FILE_IN_USE}, "open, set writing.603, close, delete"},
        {"the recording itself is refused, then the codec cancelled",
         {src},
         {src, dir.File("out")},
         {},
         {IDS_AVI_REPLACES_RECORDING},
         "open, set scene.603, close, delete, format 1610 pal, save, save, codec"},
        {"no folder to write in",
         {src},
         {dir.File("none/out.avi")},
         {AviCodec::MotionJpeg},
         {IDS_ERROR_WRITING_FILE},
         "open, set scene.603, close, delete, format 1610 pal, save, codec"},
    };
    for (const Case& c : cases) {
        CJobOwner owner;
        // A value other than 0, so that a reset of the view can be told from no change.
        owner.m_nViewMode = 3;
        CScriptedSteps steps;
        steps.recordings = c.recordings;
        steps.aviPaths = c.aviPaths;
        steps.codecs = c.codecs;
        EXPECT_EQ(OnMakeVideoClip(steps, owner), nullptr) << c.name;
        EXPECT_EQ(Joined(steps.log), c.log) << c.name;
        EXPECT_EQ(steps.messages, c.messages) << c.name;
        // Untouched when nothing was opened, else back at nothing shown.
        EXPECT_EQ(owner.m_nViewMode.load(), steps.log.size() > 1 ? 0 : 3) << c.name;
        EXPECT_FALSE(owner.m_bJobRunning.load()) << c.name;
    }
    // The target "out" got past the save dialog, yet a cancelled codec must leave no file; a
    // missing folder is not created either.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.avi")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("none")));
    // The save dialog starts at the recording's name without ".603".
    CJobOwner owner;
    CScriptedSteps steps;
    steps.recordings = {src};
    // With no path scripted the save dialog is cancelled, but its starting path has been noted.
    OnMakeVideoClip(steps, owner);
    EXPECT_EQ(steps.proposed, std::vector<std::string>{dir.File("scene")});
}

TEST(MakeVideoClip, AFileInUseIsNotReplaced) {
    CTempFolder dir;
    MotionSceneSpec spec;
    spec.nSeconds = 2;
    const std::string src = dir.File("scene.602");
    ASSERT_TRUE(WriteBytes(src, MakeMotionSceneBlockFile(spec)));
    const std::string busy = dir.File("busy.avi");
    ASSERT_TRUE(WriteBytes(busy, std::vector<uint8_t>(10, 1)));
    CFileInUseLock held(busy);
    // Refused because it is in use, though it is not the recording.
    EXPECT_TRUE(AviReplacesRecording(src, busy));
    // The same file by another spelling of its path, so comparing the two texts would not be
    // enough.
    EXPECT_TRUE(AviReplacesRecording(src, dir.Path() + "/./scene.602"));
    // A target that does not exist yet replaces nothing.
    EXPECT_FALSE(AviReplacesRecording(src, dir.File("scene.avi")));
}

TEST(MakeVideoClip, NoToTheWarningAsksForTheCodecAgainThenExports) {
    // Fails the test where ffprobe is missing, since the movie's format could not be checked.
    ASSERT_TRUE(HaveFfprobe());
    CTempFolder dir;
    MotionSceneSpec spec;
    spec.nSeconds = 2;
    const std::string clip = WriteClip(dir.Path(), MakeMotionSceneClip(spec), 1610, true);
    ASSERT_FALSE(clip.empty());
    CJobOwner owner;
    CScriptedSteps steps;
    steps.recordings = {clip};
    steps.aviPaths = {dir.File("movie")};
    // Uncompressed brings the warning; the scripted no returns to the codec question, which now
    // gets Motion JPEG.
    steps.codecs = {AviCodec::Uncompressed, AviCodec::MotionJpeg};
    steps.proceed = {false};
    steps.nSize = 1;
    std::unique_ptr<MultiReader> reader = OnMakeVideoClip(steps, owner);
    ASSERT_NE(reader, nullptr);
    // The export runs on the reader's worker and gets up to 60 seconds.
    EXPECT_TRUE(WaitUntil([&] { return !reader->IsWorkerRunning(); }, std::chrono::milliseconds(60000)));
    // Cut to start at "format", which leaves out the earlier steps, among them the one that holds
    // the clip's file name.
    EXPECT_EQ(Joined(steps.log).substr(Joined(steps.log).find("format")), "format 1610 ntsc model, save, codec, warn, codec");
    EXPECT_TRUE(steps.messages.empty());
    EXPECT_EQ(owner.m_nViewMode.load(), 0);
    auto streams = ProbeStreams(dir.File("movie.avi"));
    // Must hold before streams[0] is used; a single stream also means that the movie has no sound
    // track.
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]["codec_name"], "mjpeg");
    EXPECT_EQ(streams[0]["width"], "400");
}

// Block-file playback drawn by the real video screen, decoded by the real decoder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "tests/recorded/PlaybackFakes.h"
#include "recorded/CodecFieldDecoder.h"
#include "recorded/ScreenTargetSink.h"
#include "video/ScreenOwner.h"
#include "video/WaveletEncoder.h"
#include "video/ui/VideoScreen.h"
#include "tests/common/TestApplication.h"

namespace {
// Encodes four plain-coloured fields, one per channel, into a 1610 block file, plays it with
// MultiReader and compares the middle of each cell in a four-way division with the colour the
// codec itself gives. The reader works through CScreenPlaybackOwner, which supplies the drawing
// sink and the decoding, while CPlaybackScreenOwner answers the video screen with fixed values and
// takes the play state from the playback owner. Its m_pPlay must therefore be set before the
// screen is given this owner.
class CPlaybackScreenOwner : public CScreenOwner {
public:
    bool HasMainWindow() const override { return true; }
    ViewMode GetViewMode() const override { return VIEW_LOCAL_FILE; }
    PlayState GetPlayState() const override { return m_pPlay->GetPlayState(); }
    bool IsFetchingImages() const override { return false; }
    bool IsConnected() const override { return false; }
    uint16_t GetViewMask() const override { return 0xFFFF; }
    int GetModelCode() const override { return 1610; }
    int GetDateType() const override { return 0; }
    int GetChannelCapacity() const override { return 16; }
    int GetFocusUnit() const override { return 0; }
    int GetFocusChannel() const override { return 0; }
    void SetFocus(int, int) override {}
    void SetSelectedUnit(int) override {}
    void SetSelectedChannel(int) override {}
    int GetLiveUnitCount() const override { return 0; }
    LiveUnitView GetLiveUnit(int) const override { return {}; }
    IPlaybackOwner* m_pPlay = nullptr;
};

class CScreenPlaybackOwner : public CFakeOwner {
public:
    explicit CScreenPlaybackOwner(CVideoScreen* screen) : m_Sink(screen) {}
    IPlaybackScreen* GetScreen() override { return &m_Sink; }
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int model, int mode) override {
        return DecodeFieldLocked(m_Codec, field, bytes, out, pal, model, mode);
    }
    // Holds the screen pointer from the constructor, so the screen must outlive this owner; the
    // test declares the screen first for that order of destruction.
    CScreenTargetSink m_Sink;
    CWaveletCodec m_Codec;
};

// Compares red, green and blue separately and ignores the top byte, so the alpha in a QRgb cannot
// cause a mismatch.
bool Near(QRgb a, uint32_t b, int tol) {
    return std::abs(qRed(a) - int((b >> 16) & 0xFF)) <= tol && std::abs(qGreen(a) - int((b >> 8) & 0xFF)) <= tol &&
           std::abs(qBlue(a) - int(b & 0xFF)) <= tol;
}
}  // namespace

TEST(VideoScreenPlayback, FourChannelsOfABlockFileReachTheirCells) {
    App();
    const uint32_t colours[4] = {0x00C03020, 0x0020A040, 0x003040C0, 0x00B0B030};
    CBlockFileBuilder b(1610);
    std::vector<uint32_t> expected(4);
    CWaveletCodec codec;
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES);
    for (int ch = 0; ch < 4; ++ch) {
        std::vector<uint32_t> rgb(720 * 243, colours[ch]);
        GenRecord r;
        r.nChannel = uint8_t(ch);
        r.video = CWaveletEncoder::EncodeRgb(rgb.data(), false, 64);
        r.bWatermark = true;
        ASSERT_EQ(DecodeFieldLocked(codec, r.video.data(), int(r.video.size()), pic.data(), false, 1610, 1), WAVELET_OK);
        // Row 118, column 352 is the middle of a 704 by 236 picture. Taking the decoded value, not
        // the input colour, keeps coding loss out of the comparison.
        expected[size_t(ch)] = pic[118 * 704 + 352] & 0xFFFFFFu;
        ASSERT_TRUE(b.Add(r));
    }
    CTempFolder dir;
    auto file = b.Finish();
    ASSERT_TRUE(WriteBytes(dir.File("screen.602"), file));

    CVideoScreen screen;
    CScreenPlaybackOwner owner(&screen);
    CPlaybackScreenOwner screenOwner;
    screenOwner.m_pPlay = &owner;
    screen.SetOwnerDialog(&screenOwner);
    // Room for two 704 by 236 cells each way, plus 16 rows.
    screen.resize(2 * 704, 16 + 2 * 236);
    screen.InitMemoryDC(0);
    screen.SetImageFormat(1610, 0);
    screen.SetDivision(4, 0);
    screen.InitPlaybackScreen(0);

    MultiReader reader(dir.File("screen.602"), &owner, false, 1610, int64_t(file.size()));
    ASSERT_TRUE(reader.StartFile1610Playback(-1));
    // The picture is copied only after the worker has ended; earlier, some cells might not be
    // drawn yet.
    ASSERT_TRUE(WaitUntil([&] { return !reader.IsWorkerRunning(); }));
    EXPECT_TRUE(owner.Messages().empty());

    QImage img = screen.CopyScreenImage();
    for (int ch = 0; ch < 4; ++ch) {
        // Channels fill the cells row by row: channel 2 gives 1, 0 and channel 3 gives 1, 1.
        const CellRect r = screen.GetCellRect(2, ch / 2, ch % 2);
        const QRgb got = img.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_TRUE(Near(got, expected[size_t(ch)], 3))
            << "channel " << ch << " got " << std::hex << got << " want " << expected[size_t(ch)];
    }
}

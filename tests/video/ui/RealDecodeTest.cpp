/*
 * Checks the wavelet decoder on generated fields, then the way from queued fields to pixels on the
 * screen. The first test decodes flat, textured and empty fields directly into a buffer. The
 * second decodes 16 flat fields on the test thread to learn their colours, then lets the render
 * thread decode the same fields with the same codec and compares the cell centres. Direct decodes
 * hold CodecMutex, and the queue is filled under its own lock.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/video/FakeRenderHost.h"
#include "tests/video/ScreenLayOut.h"
#include "tests/video/TestField.h"
#include "video/CodecThread.h"
#include "video/WaveletCodec.h"
#include "video/ui/VideoScreen.h"
#include "tests/common/TestApplication.h"

namespace {

using namespace std::chrono_literals;

// Colour offsets of 16 channels: distinct hues and brightness.
std::array<int, 3> Offsets(int ch) {
    // The pair of ch % 4 and ch / 4 differs for each of the 16 channels, so no two get the same
    // triple. Channel 5 gives {-20, -15, 15}: dy[1], dc[1] and dc[(5 + 1) % 4].
    static const int dy[4] = {-60, -20, 20, 60};
    static const int dc[4] = {-50, -15, 15, 50};
    return {dy[ch % 4], dc[(ch / 4) % 4], dc[(ch + ch / 4) % 4]};
}

// Compares red, green and blue separately, with the tolerance included, and ignores alpha.
bool Near(QRgb a, QRgb b, int tol) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

TEST(TestField, FlatFieldsDecodeToFlatPictures) {
    CWaveletCodec codec;
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES, 0xDEADBEEF);
    for (bool pal : {true, false}) {
        auto field = testfield::MakeFlatField(40, -30, 25, pal);
        std::lock_guard<std::mutex> lock(CodecMutex());
        ASSERT_EQ(codec.DecodeField(field.data(), static_cast<int>(field.size()), out.data(), pal, 1610, 1), 1);
        const int rows = pal ? 281 : 236;
        // Reads the middle row, 140 for PAL or 118 for NTSC, at column 352. Rows are 704 values
        // apart in both formats.
        const uint32_t centre = out[(rows / 2) * 704 + 352];
        int far = 0;
        for (int i = 0; i < 704 * rows; ++i)
            if (!Near(out[i], centre, 2)) ++far;
        EXPECT_EQ(far, 0) << "pal " << pal;
    }
    // Textured fields (every band coded) decode too; the benchmark uses them.
    for (uint32_t seed = 0; seed < 8; ++seed) {
        auto noisy = testfield::MakeNoisyField(seed, seed % 2 == 0);
        // The guard ends with each turn of the loop, so the next turn can lock the mutex again.
        std::lock_guard<std::mutex> lock(CodecMutex());
        EXPECT_EQ(codec.DecodeField(noisy.data(), static_cast<int>(noisy.size()), out.data(), seed % 2 == 0, 1610, 1),
                  1)
            << "seed " << seed;
    }
    auto grey = testfield::MakeFlatField(0, 0, 0, true);
    std::lock_guard<std::mutex> lock(CodecMutex());
    ASSERT_EQ(codec.DecodeField(grey.data(), static_cast<int>(grey.size()), out.data(), 1, 1610, 1), 1);
    EXPECT_EQ(out[1000] & 0xFFFFFFu, 0x828282u) << "an all-empty field is grey 130";
}

TEST(RealDecode, RenderThreadDrawsSixteenDecodedFieldsAtTheirCellCentres) {
    App();
    FakeScreenOwner owner;
    owner.m_Units = {{true, 0xFFFF, 1610}};
    CVideoScreen screen;
    LayOut(screen, owner, 960, 16 + 720, 16);

    FieldSource unit;
    CWaveletCodec codec;
    std::vector<uint32_t> expected(16);
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES);
    for (int ch = 0; ch < 16; ++ch) {
        const auto o = Offsets(ch);
        unit.m_Fields[ch] = testfield::MakeFlatField(o[0], o[1], o[2], true);
        std::lock_guard<std::mutex> lock(CodecMutex());
        ASSERT_EQ(codec.DecodeField(unit.m_Fields[ch].data(), static_cast<int>(unit.m_Fields[ch].size()), pic.data(), 1,
                                    1610, 1),
                  1);
        // The field is flat, so one pixel near the middle stands for the whole picture.
        expected[ch] = pic[140 * 704 + 340] & 0xFFFFFFu;
    }
    // Colours more than 6 apart in some component cannot both lie within 2 of one pixel, so a
    // field drawn in the wrong cell fails the last check.
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) ASSERT_FALSE(Near(expected[a], expected[b], 6)) << a << " and " << b;

    FakeRenderHost host;
    // No lock is needed yet, because the render thread starts further down.
    host.m_pSlots[0] = &unit;
    FrameQueue queue;
    CCodecThread render(host, queue, screen, MakeCodecDecoder(codec));
    ASSERT_EQ(render.StartCodecThread(), 1);
    {
        std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
        for (int ch = 0; ch < 16; ++ch) queue.Push(0, ch);
    }
    for (int i = 0; i < 1000 && render.CellsDrawn() < 16; ++i) std::this_thread::sleep_for(10ms);
    // The thread is stopped before the exact count is read and the window is grabbed, so neither
    // can change during the checks.
    render.KillCodecThread();
    ASSERT_EQ(render.CellsDrawn(), 16u);

    QImage img = screen.grab().toImage();
    const char* dir = std::getenv("QDVR_BINARY_DIR");
    img.save(QString::fromLatin1(dir ? dir : ".") + "/screen16_decoded.png");
    for (int ch = 0; ch < 16; ++ch) {
        const CellRect r = screen.GetCellRect(4, ch / 4, ch % 4);
        const QRgb got = img.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_TRUE(Near(got, expected[ch], 2))
            << "channel " << ch << " got " << std::hex << got << " want " << expected[ch];
    }
}

}  // namespace

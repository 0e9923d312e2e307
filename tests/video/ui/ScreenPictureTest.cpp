// What the cells of the screen show, pixel by pixel: every picture pixel of
// a cell is the source pixel a plain nearest-neighbour scale names, for cell
// sizes that do and do not divide the picture, both picture widths, PAL and
// NTSC heights and both halves of a dual field. Also writes pictures of a
// full 4-pane and 64-pane screen for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <thread>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "platform/LanguageFile.h"
#include "platform/StringTable.h"
#include "tests/video/ScreenLayOut.h"
#include "video/ScreenLayout.h"
#include "video/WaveletCodec.h"
#include "video/ui/VideoScreen.h"
#include "tests/common/TestApplication.h"

namespace {

struct AppInit {
    AppInit() { App(); }
};

// A distinct value for every source pixel (704 x 281 < 2^24), bottom row first.
uint32_t SourceValue(int nRow, int x) {
    return static_cast<uint32_t>(nRow * 1024 + x);
}
std::vector<uint32_t> DistinctPicture(int w, int h) {
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES, 0);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) pic[static_cast<size_t>(row) * w + x] = SourceValue(row, x);
    return pic;
}

struct ScaleCase {
    int nWidth, nHeight;  // client size, strip included
    int nDivision;
    int nModel, bPal;
    int bDual, bRight;
};

class ScreenPictureTest : public ::testing::TestWithParam<ScaleCase>, private AppInit {};

TEST_P(ScreenPictureTest, EveryPixelComesFromTheNearestSourcePixel) {
    const ScaleCase c = GetParam();
    FakeScreenOwner owner;
    owner.m_Units.assign(4, {true, 0xFFFF, c.nModel});
    CVideoScreen screen;
    LayOut(screen, owner, c.nWidth, c.nHeight, c.nDivision);
    owner.SetFocus(7, 0);  // no focus frame, no strip
    screen.SetImageFormat(c.nModel, c.bPal);
    const int w = (c.nModel == 1600 || c.nModel == 900) ? 680 : 704;
    const int h = c.bPal ? 281 : 236;
    const auto pic = DistinctPicture(w, h);
    // Source rectangle: the crop is 20 columns (PAL) or 16 (NTSC).
    const int crop = h == 281 ? 20 : 16;
    const int sx0 = c.bDual && c.bRight ? w / 2 : 0;
    const int sw = c.bDual ? w / 2 - crop : w - crop;

    const int n = CScreenLayout::CellsPerRow(c.nDivision);
    const RecordTime t{2024, 3, 0, 5, 7, 8, 9, 0};
    const int nCells = std::min(c.nDivision, 16);
    for (int cell = 0; cell < nCells; ++cell)
        screen.DrawLiveFrame(0, cell, t, 0, "", c.bDual, c.bRight, "", pic.data());
    const QImage img = screen.CopyScreenImage();
    ASSERT_EQ(img.format(), QImage::Format_RGB32);
    for (int cell = 0; cell < nCells; ++cell) {
        const CellRect r = screen.GetCellRect(n, cell / n, cell % n);
        const int l = r.left + 1, top = r.top + 1, tw = r.Width() - 2, th = r.Height() - 2;
        int nWrong = 0;
        // Rows under the channel title (top + 1 on, about 16 high) carry text.
        for (int y = top + 22; y < top + th; ++y) {
            const uint32_t* line = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
            const int sy = static_cast<int>(static_cast<long long>(y - top) * h / th);
            for (int x = l; x < l + tw; ++x) {
                const int sx = sx0 + static_cast<int>(static_cast<long long>(x - l) * sw / tw);
                const uint32_t want = 0xFF000000u | SourceValue(h - 1 - sy, sx);
                if (line[x] != want && ++nWrong <= 3)
                    ADD_FAILURE() << "cell " << cell << " pixel (" << x - l << ", " << y - top << ") shows "
                                  << std::hex << line[x] << " instead of " << want;
            }
        }
        EXPECT_EQ(nWrong, 0) << "cell " << cell << " of " << tw << " x " << th;
        // The grid line between cells stays untouched (black: no grid drawn).
        if (r.left > 0) {
            EXPECT_EQ(img.pixel(r.left, top + th / 2) & 0xFFFFFFu, 0u) << "cell " << cell;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenPictureTest,
    ::testing::Values(ScaleCase{1920, 1080, 64, 1610, 1, 0, 0},  // 240 x 133 cells
                      ScaleCase{1920, 1080, 64, 1610, 1, 1, 1},  // right half of a dual field
                      ScaleCase{1920, 1080, 64, 1600, 1, 1, 0},  // left half, 680 wide
                      ScaleCase{803, 617, 9, 1610, 1, 0, 0},     // cells that do not divide evenly
                      ScaleCase{803, 617, 4, 1610, 0, 1, 1},     // NTSC right half
                      ScaleCase{803, 617, 16, 1600, 0, 0, 0},    // NTSC, 680 wide
                      ScaleCase{1001, 703, 36, 1600, 1, 1, 1},   // 680 wide, right half
                      ScaleCase{701, 300, 1, 1610, 1, 0, 0},     // one cell, wider than high
                      ScaleCase{2000, 1200, 1, 1610, 0, 1, 0}));  // one cell larger than the picture

// A picture a person can judge: gradients, bars and a name in the middle.
std::vector<uint32_t> LookPicture(int nChannel) {
    QImage img(704, 281, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 704, 281);
    g.setColorAt(0, QColor::fromHsv((nChannel * 37) % 360, 160, 200));
    g.setColorAt(1, QColor::fromHsv((nChannel * 37 + 120) % 360, 200, 90));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 8; ++i) p.fillRect(40 + i * 80, 200, 40, 60, QColor::fromHsv(i * 45, 255, 255));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(90);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 704, 200), Qt::AlignCenter, QString::number(nChannel + 1));
    p.end();
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES, 0);
    for (int row = 0; row < 281; ++row) {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(img.constScanLine(280 - row));
        for (int x = 0; x < 704; ++x) pic[static_cast<size_t>(row) * 704 + x] = line[x] & 0xFFFFFFu;
    }
    return pic;
}

void SaveLook(const QImage& img, const char* name) {
    const char* dir = std::getenv("QDVR_BINARY_DIR");
    img.save(QString::fromLatin1(dir ? dir : ".") + "/" + name);
}

TEST(ScreenLook, FullScreensWithTextsAndLabels) {
    App();
    const int statuses[] = {0x01, 0x02, 0x04, 0x10, 0x00, 0x03, 0x08, 0x01};
    for (int nDivision : {4, 64}) {
        FakeScreenOwner owner;
        owner.m_Units.assign(4, {true, 0xFFFF, 1610});
        CVideoScreen screen;
        LayOut(screen, owner, 1920, 1080, nDivision);
        screen.RefreshScreen();
        screen.SetImageFormat(1610, 1);
        const RecordTime t{2024, 3, 0, 5, 7, 8, 9, 0};
        for (int u = 0; u < 4; ++u)
            for (int ch = 0; ch < 16; ++ch) {
                const int i = u * 16 + ch;
                const auto pic = LookPicture(i);
                screen.DrawLiveFrame(u, ch, t, statuses[i % 8], "Unit " + std::to_string(u + 1), ch % 4 == 3,
                                     ch % 2, "Camera " + std::to_string(ch + 1) + "\r", pic.data());
            }
        if (nDivision == 4) screen.DrawLossCell(0, 3, 0xFF, "Unit 1", "Gate\r");
        const QImage img = screen.CopyScreenImage();
        SaveLook(img, nDivision == 4 ? "look4.png" : "look64.png");
        // The strip carries the date in white on its blue.
        int nWhite = 0;
        for (int x = 0; x < 1920; ++x)
            for (int y = 1; y < 15; ++y)
                if ((img.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu) ++nWhite;
        EXPECT_GT(nWhite, 100);
        EXPECT_EQ(img.pixel(5, 8) & 0xFFFFFFu, 0x00A0E6u);
    }
}

// The channel titles and status labels are the language's: Korean ones fit
// their cells and are drawn where the English ones were.
TEST(ScreenLook, StatusLabelsInKorean) {
    App();
    CLanguageFile ko;
    std::string err;
    ASSERT_TRUE(ko.Load(JoinPath(ResourceDirectory(), "Korean.lng"), &err)) << err;
    const int statuses[] = {0x01, 0x02, 0x04, 0x10, 0x08, 0x01, 0x02, 0x04};
    QImage looks[2];
    for (int k = 0; k < 2; ++k) {
        if (k == 1) CStringTable::Current().UseLanguage("Korean", ko);
        FakeScreenOwner owner;
        owner.m_Units.assign(1, {true, 0xFFFF, 1610});
        CVideoScreen screen;
        LayOut(screen, owner, 1280, 960, 16);
        screen.RefreshScreen();
        screen.SetImageFormat(1610, 1);
        const RecordTime t{2024, 3, 0, 5, 7, 8, 9, 0};
        for (int ch = 0; ch < 16; ++ch) {
            const auto pic = LookPicture(ch);
            screen.DrawLiveFrame(0, ch, t, statuses[ch % 8], "Unit 1", 0, 0, ch < 8 ? "" : "Camera\r", pic.data());
        }
        looks[k] = screen.CopyScreenImage();
        SaveLook(looks[k], k == 0 ? "look16-English.png" : "look16-Korean.png");
    }
    CStringTable::Current().UseEnglish();
    // Same pictures, other words: the label band of the first cell differs.
    EXPECT_NE(looks[0].copy(0, 16, 320, 40), looks[1].copy(0, 16, 320, 40));
    EXPECT_EQ(looks[0].size(), looks[1].size());
}

// The strip's text is drawn again after anything wiped it, even when the
// date itself did not change.
TEST(ScreenStrip, SameDateIsRedrawnAfterTheStripWasWiped) {
    App();
    FakeScreenOwner owner;
    owner.m_Units.assign(1, {true, 0xFFFF, 1610});
    CVideoScreen screen;
    LayOut(screen, owner, 803, 617, 4);
    screen.SetImageFormat(1610, 1);
    screen.RefreshScreen();
    const auto pic = DistinctPicture(704, 281);
    const RecordTime t{2024, 3, 0, 5, 7, 8, 9, 0};
    auto fill = [&] { return screen.CopyScreenImage().copy(1, 1, 801, 15); };
    screen.DrawLiveFrame(0, 1, t, 0, "U", 0, 0, "", pic.data());
    const QImage shown = fill();
    const std::function<void()> wipes[] = {
        [&] { screen.RefreshScreen(); },
        [&] { screen.DrawGridLines(); },
        [&] { screen.DrawStreamDateBar("Network failed", 1); },
        [&] {
            screen.ClearScreen();
            screen.DrawGridLines();
        },
        [&] { screen.DrawSelectionFrame(1, 16, 400, 300, QColor(255, 255, 255)); },
    };
    for (size_t i = 0; i < std::size(wipes); ++i) {
        wipes[i]();
        screen.DrawLiveFrame(0, 1, t, 0, "U", 0, 0, "", pic.data());
        EXPECT_EQ(fill(), shown) << "after wipe " << i;
        screen.DrawLiveFrame(0, 2, t, 0, "U", 0, 0, "", pic.data());
        EXPECT_EQ(fill(), shown) << "the same date again, after wipe " << i;
    }
}

// A screen that notes what the window is asked to paint.
class CPaintProbe : public CVideoScreen {
public:
    QRegion m_Painted;
    int m_nPaints = 0;

protected:
    void paintEvent(QPaintEvent* pEvent) override {
        m_Painted += pEvent->region();
        ++m_nPaints;
        CVideoScreen::paintEvent(pEvent);
    }
};

// Cells drawn by another thread reach the window as repaints of those cells
// only, however many fields arrive before the window gets to them.
TEST(ScreenRepaint, WorkerFieldsRepaintOnlyTheirCells) {
    App();
    FakeScreenOwner owner;
    owner.m_Units.assign(2, {true, 0xFFFF, 1610});
    CPaintProbe screen;
    screen.SetOwnerDialog(&owner);
    screen.resize(640, 496);
    screen.show();
    screen.InitMemoryDC(0);
    screen.SetDivision(16, 0);
    screen.InitScreen(0, 0);
    owner.SetFocus(7, 0);  // no strip, no focus frame
    screen.SetImageFormat(1610, 1);
    auto settle = [&] {
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    settle();
    screen.m_Painted = QRegion();
    screen.m_nPaints = 0;
    const auto pic = DistinctPicture(704, 281);
    const RecordTime t{2024, 3, 0, 5, 7, 8, 9, 0};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            screen.DrawLiveFrame(0, 5, t, 1, "U", 0, 0, "Cam\r", pic.data());
            screen.DrawLiveFrame(0, 6, t, 1, "U", 0, 0, "Cam\r", pic.data());
        }
    });
    worker.join();
    for (int i = 0; i < 500 && screen.m_nPaints == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    const CellRect c5 = screen.GetCellRect(4, 1, 1), c6 = screen.GetCellRect(4, 1, 2);
    const QRegion cells = QRegion(c5.left, c5.top, c5.Width(), c5.Height()) +
                          QRegion(c6.left, c6.top, c6.Width(), c6.Height());
    EXPECT_GT(screen.m_nPaints, 0);
    EXPECT_EQ(screen.m_Painted.intersected(cells), cells) << "both cells are shown";
    EXPECT_TRUE(screen.m_Painted.subtracted(cells).isEmpty()) << "nothing else is repainted";
    EXPECT_LE(screen.m_nPaints, 5) << "400 fields, a few repaints";
}

}  // namespace

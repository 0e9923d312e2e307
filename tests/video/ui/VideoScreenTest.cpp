/*
 * Draws known colours through the screen's live, stream, playback, loss and thumbnail calls and
 * reads pixels back to see where they landed. The fixture lays out a window with a 16-pixel date
 * strip above a 601-pixel cell area, and the fake owner supplies the units, view mode, play state
 * and date order that the screen obeys. Tests choose a division and initialise the screen before
 * drawing, then examine a copy of the off-screen picture. A separate test counts window repaints
 * while another thread draws, and the last two cover the off-screen painter helper.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPixmap>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/video/FakeScreenOwner.h"
#include "video/ScreenLayout.h"
#include "video/WaveletCodec.h"
#include "video/ui/OffscreenDC.h"
#include "video/ui/VideoScreen.h"
#include "tests/common/TestApplication.h"

namespace {

// A decoded picture of one colour (bottom row first, as the decoder writes).
std::vector<uint32_t> Picture(uint32_t rgb) {
    // One value fills the whole buffer, so the picture looks the same whatever width, height or
    // half the screen reads from it.
    return std::vector<uint32_t>(WAVELET_OUTPUT_VALUES, rgb);
}

// i % 4 sets red, (i / 4) % 4 green and i / 16 blue. Cell 5 gives (90, 90, 60), and cell 63 gives
// (190, 190, 195), still below the 230 that IsWhite asks for.
uint32_t ChannelColour(int i) {
    // 64 distinct colours, none near white, black or the strip colour.
    const int r = 40 + (i % 4) * 50, g = 40 + ((i / 4) % 4) * 50, b = 60 + (i / 16) * 45;
    return static_cast<uint32_t>((r << 16) | (g << 8) | b);
}

uint32_t Rgb(const QImage& img, int x, int y) {
    // Alpha is dropped because an RGB32 pixel reads back with 0xFF in its top byte, which the
    // expected colours lack.
    return img.pixel(x, y) & 0xFFFFFFu;
}

// Pixels of a colour within a rectangle.
int CountColour(const QImage& img, const QRect& r, bool (*match)(QRgb)) {
    // QRect's right() and bottom() are the last column and row inside it, hence the <= in both
    // loops. The rectangle has to lie within the image.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(img.pixel(x, y))) ++n;
    return n;
}
bool IsWhite(QRgb c) {
    // A threshold instead of an exact match, because smoothed glyph edges blend with the picture
    // behind them.
    return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
}
bool IsRecRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool IsStripBlue(QRgb c) {
    // Exact, unlike the text colours: the strip is a plain fill of 0x00A0E6, and blended text
    // edges should not count.
    return qRed(c) == 0 && qGreen(c) == 160 && qBlue(c) == 230;
}

void SavePng(const QImage& img, const char* name) {
    const char* dir = std::getenv("QDVR_BINARY_DIR");
    img.save(QString::fromLatin1(dir ? dir : ".") + "/" + name);
}

// Constructed before the fixture's widgets.
struct AppInit {
    AppInit() { App(); }
};

// AppInit is a base class because bases are constructed before members: the QApplication has to
// exist before the screen member, a widget, is built.
class VideoScreenTest : public ::testing::Test, private AppInit {
protected:
    void SetUp() override {
        App();
        owner.m_Units.assign(4, {true, 0xFFFF, 1610});
        screen.SetOwnerDialog(&owner);
        screen.resize(803, 16 + 601);  // sizes that do not divide evenly
        // CopyScreenImage stays null on a screen that never had this call, as a later test shows,
        // so it belongs in the common set-up.
        screen.InitMemoryDC(0);
        screen.SetImageFormat(1610, 1);
        time.wYear = 2024;
        time.wMonth = 3;
        time.wDay = 5;
        time.wHour = 7;
        time.wMinute = 8;
        time.wSecond = 9;
    }
    QPoint Centre(int nPerRow, int nCell) {
        // Cells are numbered row by row: with 4 per row, cell 6 is row 1, column 2.
        CellRect r = screen.GetCellRect(nPerRow, nCell / nPerRow, nCell % nPerRow);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    FakeScreenOwner owner;
    CVideoScreen screen;
    RecordTime time;
};

TEST_F(VideoScreenTest, SixteenPanesShowEachChannelWithTitleAndLabel) {
    screen.SetDivision(16, 0);
    screen.InitScreen(0, 0);
    for (int ch = 0; ch < 16; ++ch) {
        // pic dies at the end of each turn, so DrawLiveFrame has to be finished with the pixels
        // when it returns.
        auto pic = Picture(ChannelColour(ch));
        screen.DrawLiveFrame(0, ch, time, 0x01, "Lobby unit", 0, 0, "Cam" + std::to_string(ch) + "\r", pic.data());
    }
    QImage img = screen.CopyScreenImage();
    SavePng(screen.grab().toImage(), "screen16.png");
    for (int ch = 0; ch < 16; ++ch) {
        const QPoint c = Centre(4, ch);
        EXPECT_EQ(Rgb(img, c.x(), c.y()), ChannelColour(ch)) << "channel " << ch;
        const CellRect r = screen.GetCellRect(4, ch / 4, ch % 4);
        // The three text areas are kept apart: the title in the top rows, the status label from 15
        // rows down, the unit name in the last 12 rows. A missing text therefore cannot be covered
        // by another one.
        EXPECT_GT(CountColour(img, QRect(r.left + 8, r.top + 1, 60, 14), IsWhite), 10) << "title of " << ch;
        EXPECT_GT(CountColour(img, QRect(r.left + 7, r.top + 15, 40, 14), IsRecRed), 5) << "Rec label of " << ch;
        EXPECT_GT(CountColour(img, QRect(r.left + 3, r.bottom - 12, 80, 12), IsWhite), 10) << "unit name of " << ch;
    }
    // The focus unit's frames draw the date strip.
    EXPECT_GT(CountColour(img, QRect(1, 1, 801, 15), IsStripBlue), 2000);
    // The searched area, columns 316 to 515, surrounds the middle of the 803-pixel strip, where
    // the date is expected.
    EXPECT_GT(CountColour(img, QRect(401 - 85, 0, 200, 16), IsWhite), 50);
    // The window shows the off-screen picture.
    QImage shown = screen.grab().toImage();
    const QPoint c5 = Centre(4, 5);
    EXPECT_EQ(Rgb(shown, c5.x(), c5.y()), ChannelColour(5));
}

TEST_F(VideoScreenTest, SixtyFourPanesOfFourUnitsDrawEveryCell) {
    screen.SetDivision(64, 0);
    screen.InitScreen(0, 0);
    for (int u = 0; u < 4; ++u)
        for (int ch = 0; ch < 16; ++ch) {
            auto pic = Picture(ChannelColour(u * 16 + ch));
            // Unit u and channel ch belong in cell u * 16 + ch, so unit 2, channel 5 is cell 37:
            // row 4, column 5 of the 8 x 8 grid. Empty texts and status 0 leave the centres plain.
            screen.DrawLiveFrame(u, ch, time, 0, "Unit", 0, 0, "", pic.data());
        }
    QImage img = screen.CopyScreenImage();
    SavePng(img, "screen64.png");
    for (int cell = 0; cell < 64; ++cell) {
        const QPoint c = Centre(8, cell);
        EXPECT_EQ(Rgb(img, c.x(), c.y()), ChannelColour(cell)) << "cell " << cell;
    }
}

// A screen that notes what the window system had it paint.
class CPaintLog : public CVideoScreen {
public:
    int m_nPaints = 0;
    QRegion m_Painted;

protected:
    // Paint events arrive on the GUI thread, which is also the test's thread, so the counter and
    // the region need no lock. The base call still does the real painting.
    void paintEvent(QPaintEvent* pEvent) override {
        ++m_nPaints;
        m_Painted += pEvent->region();
        CVideoScreen::paintEvent(pEvent);
    }
};

TEST(VideoScreenRepaint, AWorkersCellsAreShownOncePerCycleAndNoneIsLeftOut) {
    App();
    FakeScreenOwner owner;
    owner.m_Units.assign(4, {true, 0xFFFF, 1610});
    CPaintLog screen;
    screen.SetOwnerDialog(&owner);
    screen.resize(640, 16 + 480);
    screen.show();
    screen.InitMemoryDC(0);
    screen.SetImageFormat(1610, 1);
    screen.SetDivision(64, 0);
    screen.InitScreen(0, 0);
    // Lets the paints caused by showing and laying out the window happen first, so that the
    // counters reset below start clean.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    screen.m_nPaints = 0;
    screen.m_Painted = QRegion();

    // A render thread drawing 64 cells over and over, much faster than a
    // window can be painted.
    std::atomic<bool> bDone{false};
    std::atomic<int> nDrawn{0};
    const auto pic = Picture(0x406080);
    std::thread worker([&] {
        RecordTime t;
        for (int round = 0; round < 20; ++round)
            for (int cell = 0; cell < 64; ++cell) {
                screen.DrawLiveFrame(cell / 16, cell % 16, t, 0, "", 0, 0, "", pic.data());
                ++nDrawn;
                // Eight pauses in each of 20 rounds stretch the drawing to at least 48 ms, so it
                // overlaps with the event loop below.
                if (cell % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        bDone = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!bDone) QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Taken before the join. No events are processed between here and the paint count check, so
    // the count belongs to the measured time.
    const qint64 msDrawing = clock.elapsed();
    worker.join();
    EXPECT_EQ(nDrawn.load(), 20 * 64);
    // The limit grows with time, not with the 1280 fields drawn: one paint for each full cycle,
    // plus an allowance of four.
    EXPECT_LE(screen.m_nPaints, msDrawing / CVideoScreen::kPaintCycleMs + 4) << "in " << msDrawing << " ms";
    auto cellRect = [&](int cell) {
        const CellRect r = screen.GetCellRect(8, cell / 8, cell % 8);
        return QRect(r.left, r.top, r.Width(), r.Height());
    };
    // The last fields may still wait for their repaint when the worker ends, so this gives them up
    // to 2 seconds. m_Painted has been collecting since the reset above.
    ASSERT_TRUE(WaitUntil([&] {
        for (int cell = 0; cell < 64; ++cell)
            if (!screen.m_Painted.contains(cellRect(cell))) return false;
        return true;
    }, 2000));

    // A cell drawn right after a repaint waits for the next cycle and is
    // shown then, not forgotten.
    const int nBefore = screen.m_nPaints;
    // Drawn from a thread of its own, as the worker did, and joined at once so that the lambda's
    // references stay valid.
    std::thread([&] { screen.DrawLiveFrame(0, 0, RecordTime{}, 0, "", 0, 0, "", pic.data()); }).join();
    ASSERT_TRUE(WaitUntil([&] { return screen.m_nPaints > nBefore; }, 2000));
    // Cleared so that paints from the earlier rounds cannot satisfy the next wait. Unit 3, channel
    // 15 is cell 3 * 16 + 15 = 63.
    screen.m_Painted = QRegion();
    std::thread([&] { screen.DrawLiveFrame(3, 15, RecordTime{}, 0, "", 0, 0, "", pic.data()); }).join();
    EXPECT_TRUE(WaitUntil([&] { return screen.m_Painted.contains(cellRect(63)); }, 2000));
}

TEST_F(VideoScreenTest, DateStripFollowsTheDateOrder) {
    screen.SetDivision(4, 0);
    screen.InitScreen(0, 0);
    owner.m_nViewMode = 3;
    auto pic = Picture(ChannelColour(1));
    // Copies the top 16 rows over the full width, so later drawing does not alter a strip already
    // kept.
    auto strip = [&] { return screen.CopyScreenImage().copy(0, 0, 803, 16); };
    QImage live[3], playback[3];
    for (int type = 0; type < 3; ++type) {
        owner.m_nDateType = type;
        screen.DrawLiveFrame(0, 1, time, 0, "U", 0, 0, "", pic.data());
        live[type] = strip();
        // The live call takes separate time fields, while this one takes text already in
        // year/month/day order. The screen has to rearrange that text to match the chosen date
        // type.
        screen.DrawPlaybackFrame(1, "2024/03/05   07:08:09", 0, 0, 0, pic.data(), "");
        playback[type] = strip();
        // The same time shows the same text in the same order on both paths.
        EXPECT_EQ(live[type], playback[type]) << "date type " << type;
    }
    // The date is 5 March, so swapping day and month changes the text. Equal numbers would hide a
    // wrong order.
    EXPECT_NE(live[0], live[1]);
    EXPECT_NE(live[1], live[2]);
    EXPECT_NE(live[0], live[2]);
    // Day 5 month 3 and month 3 day 5 differ; a time with day = month reads the same in both.
    RecordTime same = time;
    same.wDay = 3;
    owner.m_nDateType = 1;
    screen.DrawLiveFrame(0, 1, same, 0, "U", 0, 0, "", pic.data());
    QImage a = strip();
    owner.m_nDateType = 2;
    screen.DrawLiveFrame(0, 1, same, 0, "U", 0, 0, "", pic.data());
    EXPECT_EQ(a, strip());
}

TEST_F(VideoScreenTest, AFrameOfAnotherUnitLeavesTheDateStrip) {
    // With 36 cells, unit 1's channel 0 has a cell of its own, number 16, so its frame is not left
    // out for want of a place.
    screen.SetDivision(36, 0);
    screen.InitScreen(0, 0);
    auto pic = Picture(ChannelColour(2));
    screen.DrawLiveFrame(0, 0, time, 0, "U", 0, 0, "", pic.data());
    QImage before = screen.CopyScreenImage().copy(0, 0, 803, 16);
    RecordTime later = time;
    later.wSecond = 40;
    screen.DrawLiveFrame(1, 0, later, 0, "U", 0, 0, "", pic.data());
    EXPECT_EQ(screen.CopyScreenImage().copy(0, 0, 803, 16), before);
    // The counterpart to the check above: the same later time does change the strip when it comes
    // from unit 0, so the new text is visibly different.
    screen.DrawLiveFrame(0, 3, later, 0, "U", 0, 0, "", pic.data());
    EXPECT_NE(screen.CopyScreenImage().copy(0, 0, 803, 16), before);
}

TEST_F(VideoScreenTest, DualHalvesAndPictureOrientation) {
    screen.SetDivision(4, 0);
    screen.InitScreen(0, 0);
    // Left half red, right half blue; the top rows of the picture (stored
    // last) green on the left.
    std::vector<uint32_t> pic(WAVELET_OUTPUT_VALUES);
    // The buffer starts with the bottom row, so rows 241 to 280, the last 40 stored, are the top
    // of the picture.
    const int w = 704, h = 281;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) pic[row * w + x] = x < w / 2 ? (row >= h - 40 ? 0x00C800u : 0xC80000u) : 0x0000C8u;
    // Both cells get the same buffer, and only the bRight argument differs: 0 picks the columns
    // below 352, 1 those from 352 on.
    screen.DrawLiveFrame(0, 0, time, 0, "", 1, 0, "", pic.data());
    screen.DrawLiveFrame(0, 1, time, 0, "", 1, 1, "", pic.data());
    QImage img = screen.CopyScreenImage();
    SavePng(img, "screen_dual.png");
    CellRect left = screen.GetCellRect(2, 0, 0), right = screen.GetCellRect(2, 0, 1);
    EXPECT_EQ(Rgb(img, (left.left + left.right) / 2, (left.top + left.bottom) / 2), 0xC80000u);
    // The cell is about 300 pixels high for 281 picture rows, so 20 pixels down is still within
    // the 40 green rows, while the check near the bottom is far outside them.
    EXPECT_EQ(Rgb(img, (left.left + left.right) / 2, left.top + 20), 0x00C800u) << "top rows at the top";
    EXPECT_EQ(Rgb(img, (left.left + left.right) / 2, left.bottom - 3), 0xC80000u);
    EXPECT_EQ(Rgb(img, (right.left + right.right) / 2, (right.top + right.bottom) / 2), 0x0000C8u);
    EXPECT_EQ(Rgb(img, right.right - 3, right.top + 40), 0x0000C8u) << "the crop keeps the right edge in the half";
}

TEST_F(VideoScreenTest, LossAndEmptyCells) {
    screen.SetDivision(4, 0);
    screen.InitScreen(0, 0);
    auto pic = Picture(ChannelColour(3));
    screen.DrawLiveFrame(0, 2, time, 0, "", 0, 0, "", pic.data());
    // The cell already holds a live picture, so the check at its centre proves that the loss
    // display replaces the old pixels.
    screen.DrawLossCell(0, 2, 8, "Unit", "Gate\r");
    QImage img = screen.CopyScreenImage();
    const CellRect r = screen.GetCellRect(2, 1, 0);
    EXPECT_NE(Rgb(img, (r.left + r.right) / 2, (r.top + r.bottom) / 2), ChannelColour(3));
    EXPECT_GT(CountColour(img, QRect(r.left + 7, r.top + 15, 40, 14), IsWhite), 5) << "VLoss";
    // Remote playback: an empty cell, and a channel outside the view mask has none.
    owner.m_nViewMode = 1;
    screen.InitPlaybackScreen(0);
    screen.DrawStreamFrame(3, time, 0, 0, 0, "", pic.data());
    img = screen.CopyScreenImage();
    const CellRect r3 = screen.GetCellRect(2, 1, 1);
    EXPECT_EQ(Rgb(img, (r3.left + r3.right) / 2, (r3.top + r3.bottom) / 2), ChannelColour(3));
    // Channel 3 was given a picture just before, so black at its centre means that the cell was
    // wiped, not merely never drawn.
    screen.DrawEmptyCell(3, 0x10);
    img = screen.CopyScreenImage();
    EXPECT_EQ(Rgb(img, (r3.left + r3.right) / 2, (r3.top + r3.bottom) / 2), 0u);
    // Clears bit 1, which leaves 0xFFFD: channel 1 is hidden and the other 15 stay in view. The
    // frame drawn next must leave no trace in cell 1.
    owner.m_wViewMask = 0xFFFF & ~(1 << 1);
    screen.DrawStreamFrame(1, time, 0, 0, 0, "", pic.data());
    const CellRect r1 = screen.GetCellRect(2, 0, 1);
    EXPECT_NE(Rgb(screen.CopyScreenImage(), (r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2), ChannelColour(3));
}

TEST_F(VideoScreenTest, NothingIsDrawnWithoutAWindowPicture) {
    CVideoScreen fresh;
    fresh.SetOwnerDialog(&owner);
    auto pic = Picture(ChannelColour(1));
    fresh.InitScreen(0, 0);
    fresh.DrawLiveFrame(0, 0, time, 0, "", 0, 0, "", pic.data());  // no crash, nothing to draw into
    EXPECT_TRUE(fresh.CopyScreenImage().isNull());
}

TEST_F(VideoScreenTest, RefreshDrawsTheGridOnlyWhileAStreamOrFileShows) {
    screen.SetDivision(9, 0);
    owner.m_bConnected = false;
    owner.m_nViewMode = 0;
    screen.RefreshScreen();
    QImage idle = screen.CopyScreenImage();
    // 803 does not divide by 3, so the line position has to be rounded just as the screen rounds
    // it. The lines are one exact column or row, and a probe beside them would miss.
    const int x3 = MulDiv(1, 803, 3);  // first inner vertical line
    EXPECT_EQ(Rgb(idle, x3, 300), 0u) << "no grid while nothing is shown";
    // Column 401 is the middle of 803, and row 300 of the 601 below the strip is the middle of the
    // cell area.
    EXPECT_NE(Rgb(idle, 401, 16 + 300), 0u) << "the logo is centred below the strip";
    owner.m_bConnected = true;
    screen.RefreshScreen();
    QImage img = screen.CopyScreenImage();
    SavePng(img, "screen_grid9.png");
    EXPECT_EQ(Rgb(img, x3, 300), 0xFFFFFFu);
    EXPECT_EQ(Rgb(img, 100, 16 + MulDiv(2, 601, 3)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(img, 401, 16 + 300), 0u) << "connected: black, no logo";
    EXPECT_EQ(Rgb(img, 200, 8), 0x00A0E6u) << "the strip in its colour";
    // A local file that is stopped draws no grid.
    owner.m_bConnected = false;
    owner.m_nViewMode = 3;
    owner.m_nPlayState = 1;
    screen.RefreshScreen();
    EXPECT_EQ(Rgb(screen.CopyScreenImage(), x3, 300), 0u);
    owner.m_nPlayState = 0;
    screen.RefreshScreen();
    EXPECT_EQ(Rgb(screen.CopyScreenImage(), x3, 300), 0xFFFFFFu);
}

TEST_F(VideoScreenTest, StreamMessagesTurnTheStripRed) {
    screen.InitScreen(0, 0);
    auto pic = Picture(ChannelColour(1));
    // Gives the screen a last date to remember, which the second message below puts before its
    // text.
    screen.DrawLiveFrame(0, 0, time, 0, "", 0, 0, "", pic.data());
    screen.DrawStreamDateBar("Network failed", 1);
    QImage textOnly = screen.CopyScreenImage().copy(0, 0, 803, 16);
    // Column 5 lies at the left end, clear of the text, so it shows the strip's background.
    EXPECT_EQ(Rgb(textOnly, 5, 8), 0xE60000u);
    screen.DrawStreamDateBar("Network failed", 0);
    QImage withDate = screen.CopyScreenImage().copy(0, 0, 803, 16);
    EXPECT_EQ(Rgb(withDate, 5, 8), 0xE60000u);
    EXPECT_NE(textOnly, withDate) << "the last date comes before the message";
}

TEST_F(VideoScreenTest, PlaybackFramesRespectThePlayState) {
    owner.m_nViewMode = 3;
    screen.SetDivision(4, 0);
    screen.InitPlaybackScreen(0);
    auto pic = Picture(ChannelColour(7));
    const CellRect r = screen.GetCellRect(2, 0, 1);
    const QPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // In states 1 and 4 the frame must be ignored, so the cell keeps the black that
    // InitPlaybackScreen left.
    for (int state : {1, 4}) {
        owner.m_nPlayState = state;
        screen.DrawPlaybackFrame(1, "2024/03/05   07:08:09", 0, 0, 0, pic.data(), "");
        EXPECT_EQ(Rgb(screen.CopyScreenImage(), c.x(), c.y()), 0u) << "play state " << state;
    }
    owner.m_nPlayState = 0;
    screen.DrawPlaybackFrame(1, "2024/03/05   07:08:09", 0, 0, 0, pic.data(), "");
    EXPECT_EQ(Rgb(screen.CopyScreenImage(), c.x(), c.y()), ChannelColour(7));
    // No picture means the screen's own decode buffer.
    std::fill(screen.GetDecodeBuffer(), screen.GetDecodeBuffer() + WAVELET_OUTPUT_VALUES, ChannelColour(9));
    // Colour 9 differs from the colour 7 already in the cell, so the check passes only if the
    // buffer was really drawn.
    screen.DrawPlaybackFrame(1, "2024/03/05   07:08:09", 0, 0, 0, nullptr, "");
    EXPECT_EQ(Rgb(screen.CopyScreenImage(), c.x(), c.y()), ChannelColour(9));
}

TEST_F(VideoScreenTest, ThumbnailsAndMotionBlocksUseTheResultGrid) {
    owner.m_nViewMode = 3;
    // An ordinary playback frame is ignored in play state 4, as the test above shows, but the
    // thumbnail and the motion blocks still have to appear.
    owner.m_nPlayState = 4;
    screen.SetResultDivision(9);
    auto pic = Picture(ChannelColour(5));
    screen.DrawThumbnail(0, 0, 4, pic.data());
    // 20 x 20 blocks of a 704-wide picture: 35 columns, 14 rows; mark the first block.
    std::vector<uint8_t> map(35 * 14, 0);
    // One byte for each block, and nonzero marks it. Index 0 is the block in the top left corner,
    // as the checks below confirm.
    map[0] = 1;
    screen.DrawMotionBlocks(0, 0, 4, 20, 20, map.data());
    QImage img = screen.CopyScreenImage();
    SavePng(img, "screen_thumbs.png");
    const CellRect r = screen.GetCellRect(3, 1, 1);
    EXPECT_EQ(Rgb(img, (r.left + r.right) / 2, (r.top + r.bottom) / 2), ChannelColour(5));
    EXPECT_EQ(Rgb(img, r.left, r.top + 50), 0xFFFFFFu) << "a white frame around the result";
    // A block is 20 of about 700 columns in a cell some 267 pixels wide, so roughly 8 pixels. left
    // + 2 is therefore on the marked block's top edge, and left + 40 lies several blocks further
    // on.
    EXPECT_EQ(Rgb(img, r.left + 2, r.top), 0xC80000u) << "the marked block's frame";
    EXPECT_EQ(Rgb(img, r.left + 40, r.top + 1), ChannelColour(5)) << "unmarked blocks stay";
}

TEST(OffscreenDC, DrawsInTheTargetsCoordinatesOverItsBackground) {
    App();
    QImage target(100, 80, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        p.setBackground(QColor(10, 20, 30));
        const QRect area(30, 20, 40, 30);
        // Declared after p, so it is destroyed first, while the painter it copies to is still
        // active. The closing brace triggers that copy.
        COffscreenDC dc(&p, &area);
        dc->fillRect(QRect(30, 20, 1, 1), QColor(255, 0, 0));
        EXPECT_EQ(Rgb(target, 30, 20), 0u) << "nothing reaches the target before the end";
    }
    EXPECT_EQ(Rgb(target, 30, 20), 0xFF0000u);
    EXPECT_EQ(Rgb(target, 31, 21), 0x0A141Eu) << "the rest of the area shows the background colour";
    // The area covers columns 30 to 69 and rows 20 to 49, so this is its last pixel and (70, 50)
    // is the first one beyond the corner.
    EXPECT_EQ(Rgb(target, 69, 49), 0x0A141Eu);
    EXPECT_EQ(Rgb(target, 70, 50), 0u) << "outside the area nothing changes";
    EXPECT_EQ(Rgb(target, 29, 19), 0u);
}

TEST(OffscreenDC, WithoutAnAreaItCoversTheClipBox) {
    App();
    QImage target(50, 50, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        // With no area given, the clip decides the size. It has to be set before the COffscreenDC
        // is built.
        p.setClipRect(QRect(10, 10, 5, 5));
        p.setBackground(Qt::white);
        COffscreenDC dc(&p);
        EXPECT_EQ(dc.Area(), QRect(10, 10, 5, 5));
    }
    // Nothing was drawn through dc, so the white comes from the painter's background brush alone.
    EXPECT_EQ(Rgb(target, 12, 12), 0xFFFFFFu);
    EXPECT_EQ(Rgb(target, 9, 9), 0u);
}

}  // namespace

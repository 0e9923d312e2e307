// The watermark proof dialog's picture area: the frame format, the stretched
// halves, the percentage and drawing from a worker while the window paints.
#include <QPainter>
#include <atomic>
#include <thread>
#include <vector>

#include "app/ui/ProofFrameView.h"
#include "tests/app/ui/UiTestEnv.h"

namespace {
// Bottom-up frame: left half red, right half blue.
std::vector<uint32_t> Halves(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    return px;
}

int CountWhite(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += qRed(img.pixel(x, y)) > 200 && qBlue(img.pixel(x, y)) > 200;
    return n;
}
}  // namespace

TEST(ProofFrameView, FormatHalvesAndPercent) {
    UiApp();
    CProofFrameView view;
    view.resize(646, 366);
    // Before the back buffer: nothing happens.
    std::vector<uint32_t> px = Halves(680, 281);
    EXPECT_FALSE(view.DrawFrame(false, false, px.data(), px.size() * 4));
    view.ShowPercent(7);
    view.Clear();
    view.show();
    view.CreateBackBuffer();

    struct Format {
        int model;
        bool pal;
        int w, h;
    };
    for (const Format& f : {Format{1610, false, 704, 236}, Format{900, true, 680, 281}, Format{1600, false, 680, 236},
                            Format{920, true, 704, 281}}) {
        view.SetImageFormat(f.model, f.pal);
        EXPECT_EQ(view.FrameWidth(), f.w);
        EXPECT_EQ(view.FrameHeight(), f.h);
    }
    view.SetImageFormat(900, true);
    // The size is checked against the format: one pixel short draws nothing.
    EXPECT_FALSE(view.DrawFrame(false, false, px.data(), px.size() * 4 - 4));
    ASSERT_TRUE(view.DrawFrame(true, false, px.data(), px.size() * 4));
    QImage img = view.BackBuffer();
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(640, 360), qRgb(255, 0, 0));  // the left half over the whole width
    ASSERT_TRUE(view.DrawFrame(true, true, px.data(), px.size() * 4));
    EXPECT_EQ(view.BackBuffer().pixel(5, 5), qRgb(0, 0, 255));
    ASSERT_TRUE(view.DrawFrame(false, false, px.data(), px.size() * 4));
    img = view.BackBuffer();
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(640, 5), qRgb(0, 0, 255));

    view.Clear();
    img = view.BackBuffer();
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(640, 360), qRgb(0, 0, 0));
    view.ShowPercent(7);
    img = view.BackBuffer();
    const QRect box = CProofFrameView::PercentRect();
    EXPECT_GT(CountWhite(img, box), 500);
    EXPECT_EQ(CountWhite(img, img.rect()), CountWhite(img, box));  // nothing outside the box
    // Centred across: as much white left of the middle as right of it, roughly.
    const int left = CountWhite(img, QRect(box.left(), box.top(), box.width() / 2, box.height()));
    const int right = CountWhite(img, QRect(box.center().x(), box.top(), box.width() / 2, box.height()));
    EXPECT_GT(left, right / 3);
    EXPECT_GT(right, left / 3);
    const int seven = CountWhite(img, box);
    view.ShowPercent(100);
    EXPECT_GT(CountWhite(view.BackBuffer(), box), seven);  // more glyphs, same box
    view.grab().save(QString::fromStdString(std::string(QDVR_BINARY_DIR_FOR_GRABS) + "/grabs/proof-frame-view.png"));
}

TEST(ProofFrameView, WorkerDrawsWhileTheWindowPaints) {
    UiApp();
    CProofFrameView view;
    view.resize(320, 240);
    view.show();
    view.CreateBackBuffer();
    view.SetImageFormat(1610, false);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::vector<uint32_t> px = Halves(704, 236);
        for (int i = 0; i < 200; ++i) {
            view.DrawFrame(i % 2 == 0, false, px.data(), px.size() * 4);
            view.ShowPercent(i / 2);
        }
        done = true;
    });
    while (!done) {
        view.repaint();
        QCoreApplication::processEvents();
    }
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.BackBuffer().isNull());
}

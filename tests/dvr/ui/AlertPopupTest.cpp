// The alert popup: one window, reused while open, replaced once closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cstdlib>

#include "dvr/ui/AlertPopupWnd.h"
#include "tests/common/TestApplication.h"

namespace {

// Red pixels in the band the alert line is drawn in.
int RedPixels(QWidget& w) {
    // grab() paints the widget into a pixmap, so the count does not depend on what else covers the
    // window on the desktop.
    QImage img = w.grab().toImage();
    int n = 0;
    // The image bounds end the scan early: at 400 x 80, with one image pixel for each widget
    // pixel, it covers rows 20 to 79 and columns 0 to 199.
    for (int y = 20; y < img.height() && y < 100; ++y)
        for (int x = 0; x < 200 && x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++n;
        }
    return n;
}

}  // namespace

TEST(AlertPopup, TwoAlertsShareOneWindowWithTheLastText) {
    App();
    std::unique_ptr<CAlertPopupWnd> popup;
    CAlertPopupWnd::ShowEventPopup(popup, "05/12/2004-14:30:45 - Ch 3 - Door", 0);
    ASSERT_TRUE(popup && popup->HasWindow());
    CAlertPopupWnd* first = popup.get();
    EXPECT_FALSE(popup->IsMotion());
    EXPECT_EQ(popup->AlertLine(), "ALERT! Alarm Detect ...");
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(popup->parentWidget(), nullptr);
    EXPECT_EQ(popup->size(), QSize(400, 80));
    EXPECT_GT(RedPixels(*popup), 0);

    CAlertPopupWnd::ShowEventPopup(popup, "05/12/2004-14:30:50 - Ch 4 - Door", 1);
    // The same address shows that the open window took the second text and type; type 1 also
    // turned the alarm line into the motion line.
    EXPECT_EQ(popup.get(), first);
    EXPECT_EQ(popup->windowTitle(), "05/12/2004-14:30:50 - Ch 4 - Door");
    EXPECT_TRUE(popup->IsMotion());
    EXPECT_EQ(popup->AlertLine(), "ALERT! Motion Detect ...");
}

TEST(AlertPopup, AClosedPopupIsReplacedByAFreshCentredOne) {
    App();
    std::unique_ptr<CAlertPopupWnd> popup;
    CAlertPopupWnd::ShowEventPopup(popup, "first", 1);
    ASSERT_TRUE(popup->HasWindow());
    // close() must leave the object alive, as the unique_ptr still owns it and the next line calls
    // HasWindow() on it.
    popup->close();
    EXPECT_FALSE(popup->HasWindow());
    CAlertPopupWnd::ShowEventPopup(popup, "second", 0);
    ASSERT_TRUE(popup->HasWindow());
    EXPECT_EQ(popup->Text(), "second");
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QPoint c = popup->frameGeometry().center();
        QPoint sc = s->availableGeometry().center();
        // Two pixels of slack take up the rounding of centres for odd sizes.
        EXPECT_LE(std::abs(c.x() - sc.x()), 2);
        EXPECT_LE(std::abs(c.y() - sc.y()), 2);
    }
}

// Draws res/splash.png (640 x 480) and res/icon.png (64 x 64).
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {
// A stylised camera: body, lens and a small hood.
void DrawCamera(QPainter& p, QRectF box) {
    // Every length below, pen width included, is a multiple of u, so one drawing serves both
    // splash and icon. Only the box width sets the scale. The shapes reach down to 8.7 u, so the
    // caller's box must be high enough: 250 wide gives u = 25 and 217.5 of the 220 available.
    qreal u = box.width() / 10.0;
    QRectF body(box.left() + u, box.top() + 2.5 * u, 6.5 * u, 4 * u);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(235, 240, 248));
    g.setColorAt(1, QColor(160, 175, 200));
    p.setPen(QPen(QColor(40, 55, 80), u * 0.25));
    p.setBrush(g);
    p.drawRoundedRect(body, u * 0.8, u * 0.8);
    QPainterPath hood;
    // The hood opens towards the front: 2 u high where it meets the body, 4.4 u at the far edge.
    // It still uses the body's pen and gradient.
    hood.moveTo(body.right(), body.top() + 1.0 * u);
    hood.lineTo(box.right() - 0.5 * u, body.top() - 0.2 * u);
    hood.lineTo(box.right() - 0.5 * u, body.bottom() + 0.2 * u);
    hood.lineTo(body.right(), body.bottom() - 1.0 * u);
    hood.closeSubpath();
    p.drawPath(hood);
    // The gradient is centred 0.2 u to the right of the ellipse drawn with it, which moves the
    // bright spot off the middle of the lens.
    QRadialGradient lens(QPointF(box.right() - 1.2 * u, body.center().y()), 1.3 * u);
    lens.setColorAt(0, QColor(120, 200, 255));
    lens.setColorAt(0.6, QColor(20, 60, 120));
    lens.setColorAt(1, QColor(10, 20, 40));
    p.setBrush(lens);
    p.drawEllipse(QPointF(box.right() - 1.4 * u, body.center().y()), 1.1 * u, 1.6 * u);
    p.setBrush(QColor(220, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(body.left() + 1.0 * u, body.top() + 0.9 * u), 0.35 * u, 0.35 * u);
    // Mount.
    p.setPen(QPen(QColor(40, 55, 80), u * 0.25));
    p.setBrush(QColor(120, 130, 150));
    p.drawRect(QRectF(body.left() + 2.5 * u, body.bottom(), 1.2 * u, 1.6 * u));
    // Column and base plate share a centre line, 3.1 u from the body's left edge: 2.5 + 0.6 and
    // 1.2 + 1.9.
    p.drawRect(QRectF(body.left() + 1.2 * u, body.bottom() + 1.6 * u, 3.8 * u, 0.6 * u));
}

QImage Splash() {
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 480);
    bg.setColorAt(0, QColor(14, 34, 66));
    bg.setColorAt(1, QColor(4, 10, 24));
    p.fillRect(img.rect(), bg);

    // A 4 x 4 wall of monitor panes on the right, a few of them "live".
    const QRectF wall(330, 70, 270, 200);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The pitch is 67.5 x 50; 3 pixels off each side leave panes of 61.5 x 44 with gaps of
            // 6.
            QRectF cell(wall.left() + c * wall.width() / 4 + 3, wall.top() + r * wall.height() / 4 + 3,
                        wall.width() / 4 - 6, wall.height() / 4 - 6);
            // Counted row by row from 0, panes 1, 4, 7, 10 and 13 are dark and the other 11 live.
            bool live = (r * 4 + c) % 3 != 1;
            QLinearGradient cg(cell.topLeft(), cell.bottomRight());
            cg.setColorAt(0, live ? QColor(40, 90, 140) : QColor(20, 26, 36));
            cg.setColorAt(1, live ? QColor(16, 40, 70) : QColor(10, 14, 20));
            p.setPen(QPen(QColor(90, 120, 160), 1));
            p.setBrush(cg);
            p.drawRect(cell);
            if (live) {
                p.setPen(Qt::NoPen);
                // Partly transparent, so the pane's gradient shows through the strip over its
                // lowest 30 percent.
                p.setBrush(QColor(120, 190, 90, 160));
                p.drawRect(QRectF(cell.left(), cell.bottom() - cell.height() * 0.3, cell.width(), cell.height() * 0.3));
                p.setBrush(QColor(230, 60, 50));
                p.drawEllipse(QPointF(cell.right() - 8, cell.top() + 8), 3, 3);
            }
        }
    }
    DrawCamera(p, QRectF(50, 60, 250, 220));

    QFont title("DejaVu Sans", 40, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(240, 244, 250));
    // The text boxes span the full width and centre their text, so the layout does not depend on
    // the font's exact metrics.
    p.drawText(QRectF(0, 300, 640, 70), Qt::AlignCenter, "Quelt DVR Client");
    QFont sub("DejaVu Sans", 15);
    p.setFont(sub);
    p.setPen(QColor(150, 180, 220));
    p.drawText(QRectF(0, 365, 640, 30), Qt::AlignCenter,
               "Live view  \u00b7  Playback  \u00b7  Events  \u00b7  Remote setup");
    p.setPen(QPen(QColor(60, 110, 180), 2));
    p.drawLine(120, 405, 520, 405);
    QFont small("DejaVu Sans", 11);
    p.setFont(small);
    p.setPen(QColor(120, 140, 170));
    p.drawText(QRectF(0, 420, 640, 24), Qt::AlignCenter, "Version 1.0");
    p.setPen(QColor(70, 100, 150));
    // Without this the frame would be filled with the last brush and cover the whole picture.
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the one-pixel line exactly on the outermost pixels instead of
    // across two.
    p.drawRect(QRectF(0.5, 0.5, 639, 479));
    return img;
}

QImage Icon() {
    QImage img(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the fill makes the corners outside the rounded square
    // transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(14, 34, 66));
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 10, 10);
    DrawCamera(p, QRectF(4, 6, 56, 52));
    return img;
}
}  // namespace

int main(int argc, char** argv) {
    // Has to exist before Splash runs, since Qt needs the application object for fonts and text.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: splashgen <res folder>\n");
        return 2;
    }
    QString dir = QString::fromLocal8Bit(argv[1]);
    if (!Splash().save(dir + "/splash.png") || !Icon().save(dir + "/icon.png")) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    return 0;
}

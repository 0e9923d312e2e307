// Draws every skin picture at 1x and 2x into <folder>/skin-<id>.png and
// skin-<id>@2x.png, and a contact sheet of all of them at 2x (sheet@2x.png).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "app/ui/SkinArt.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(".")) return 1;
    const std::vector<int> ids = SkinArt::PictureIds();
    int failed = 0;
    for (int id : ids)
        for (qreal dpr : {1.0, 2.0}) {
            const QString name = QStringLiteral("skin-%1%2.png").arg(id).arg(dpr > 1 ? "@2x" : "");
            if (!SkinArt::Picture(id, dpr).toImage().save(dir.filePath(name))) ++failed;
        }
    // Contact sheet: one row per picture, on the window colour.
    int width = 0, height = 8;
    for (int id : ids) {
        width = std::max(width, SkinArt::PictureSize(id).width());
        height += std::min(SkinArt::PictureSize(id).height(), 240) + 8;
    }
    QImage sheet((std::min(width, 400) + 16) * 2, height * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    int y = 8;
    for (int id : ids) {
        QSize s = SkinArt::PictureSize(id).boundedTo(QSize(400, 240));
        p.drawPixmap(QRect(8, y, s.width(), s.height()), SkinArt::Picture(id, 2));
        y += s.height() + 8;
    }
    p.end();
    if (!sheet.save(dir.filePath(QStringLiteral("sheet@2x.png")))) ++failed;
    std::printf("%zu pictures at 1x and 2x in %s\n", ids.size(), argv[1]);
    return failed ? 1 : 0;
}

/*
 * Paints the theme's pictures in code instead of loading bitmaps. Table maps a picture number to
 * an Art record; Picture looks the record up, sets up a transparent pixmap at the wanted pixel
 * ratio and lets Draw pick the painter for the record's kind. The painters work in
 * device-independent pixels, and the pixmap's ratio does the scaling. Finished pictures stay in a
 * cache guarded by a mutex, while the table is constant and read without it. The cursor functions
 * build on the same table and pictures.
 */
#include "app/ui/SkinArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <map>
#include <mutex>

namespace {
// Selects the painter in Draw, where several kinds share one. Draw's switch has no default, so a
// kind added here without a case there comes out as a fully transparent picture.
enum class Kind {
    Play,
    Split,
    Pad,
    PadWide,
    Tilt,
    Pan,
    Preset,
    Panel,
    Strip,
    StripEnd,
    PlayPanel,
    SliderChannel,
    SliderThumb,
    TabImages,
    Logo,
    Header,
    HBar,
    VBar,
    Cursor
};
// One row of the table. Width and height are device-independent pixels. For Split the glyph is the
// number of cells per side; for buttons, bar parts and cursors it is a Glyph value.
struct Art {
    Kind kind;
    int w, h;
    bool pressed;
    int glyph;  // what the picture shows, per kind
};

// Button glyphs.
enum Glyph {
    // The values fall into three runs: G_NEXT to G_RIGHT are drawn by DrawGlyph, G_HEADER_LEFT to
    // G_THUMB_V by DrawBarPart, and the last three by DrawCursor. G_NONE between them leaves a
    // button face bare.
    G_NEXT,
    G_PREV,
    G_STOP,
    G_PAUSE,
    G_PLUS,
    G_MINUS,
    G_UP,
    G_DOWN,
    G_LEFT,
    G_RIGHT,
    G_NONE,
    G_HEADER_LEFT,
    G_HEADER_BAND,
    G_HEADER_RIGHT,
    G_ARROW_L,
    G_TRACK_H,
    G_ARROW_R,
    G_THUMB_H,
    G_CAP_TOP,
    G_ARROW_U,
    G_TRACK_V,
    G_ARROW_D,
    G_CAP_BOTTOM,
    G_THUMB_V,
    G_DROP,
    G_NO_DROP,
    G_PLAYING
};

// The map is built on the first call, which C++ makes safe between threads, and is const from then
// on. That is why callers may search it without a lock and keep references to its entries.
const std::map<int, Art>& Table() {
    static const std::map<int, Art> t = {
        // Playback buttons, normal and pressed.
        {168, {Kind::Play, 44, 22, false, G_NEXT}},
        {187, {Kind::Play, 44, 22, true, G_NEXT}},
        {184, {Kind::Play, 42, 22, false, G_PREV}},
        {189, {Kind::Play, 42, 22, true, G_PREV}},
        {183, {Kind::Play, 42, 22, false, G_STOP}},
        {191, {Kind::Play, 42, 22, true, G_STOP}},
        {207, {Kind::Play, 41, 22, false, G_PAUSE}},
        {208, {Kind::Play, 41, 22, true, G_PAUSE}},
        // Split buttons: glyph = cells per side.
        {211, {Kind::Split, 29, 29, false, 1}},
        {218, {Kind::Split, 29, 29, true, 1}},
        {213, {Kind::Split, 29, 29, false, 2}},
        {219, {Kind::Split, 29, 29, true, 2}},
        {214, {Kind::Split, 29, 29, false, 3}},
        {220, {Kind::Split, 29, 29, true, 3}},
        {215, {Kind::Split, 29, 29, false, 4}},
        {221, {Kind::Split, 29, 29, true, 4}},
        {216, {Kind::Split, 29, 29, false, 6}},
        {222, {Kind::Split, 29, 29, true, 6}},
        {212, {Kind::Split, 29, 29, false, 8}},
        {217, {Kind::Split, 29, 29, true, 8}},
        // Pan/tilt/zoom pad.
        {244, {Kind::Pad, 16, 16, false, G_PLUS}},
        {246, {Kind::Pad, 16, 16, true, G_PLUS}},
        {247, {Kind::Pad, 16, 16, false, G_MINUS}},
        {243, {Kind::Pad, 16, 16, true, G_MINUS}},
        {250, {Kind::Pad, 16, 16, false, G_PLUS}},
        {252, {Kind::Pad, 16, 16, true, G_PLUS}},
        {253, {Kind::Pad, 16, 16, false, G_MINUS}},
        {249, {Kind::Pad, 16, 16, true, G_MINUS}},
        {312, {Kind::Pad, 16, 16, false, G_PLUS}},
        {313, {Kind::Pad, 16, 16, true, G_PLUS}},
        {314, {Kind::Pad, 16, 16, false, G_MINUS}},
        {311, {Kind::Pad, 16, 16, true, G_MINUS}},
        {352, {Kind::PadWide, 44, 17, false, G_NONE}},
        {351, {Kind::PadWide, 44, 17, true, G_NONE}},
        {261, {Kind::Tilt, 15, 15, false, G_UP}},
        {263, {Kind::Tilt, 15, 15, true, G_UP}},
        {258, {Kind::Tilt, 15, 15, false, G_DOWN}},
        {260, {Kind::Tilt, 15, 15, true, G_DOWN}},
        {264, {Kind::Pan, 14, 17, false, G_LEFT}},
        {266, {Kind::Pan, 14, 17, true, G_LEFT}},
        {267, {Kind::Pan, 14, 16, false, G_RIGHT}},
        {268, {Kind::Pan, 14, 16, true, G_RIGHT}},
        {323, {Kind::Preset, 42, 23, false, G_NONE}},
        {324, {Kind::Preset, 42, 23, true, G_NONE}},
        {327, {Kind::Preset, 43, 23, false, G_NONE}},
        {322, {Kind::Preset, 43, 23, true, G_NONE}},
        {325, {Kind::Preset, 43, 23, false, G_NONE}},
        {326, {Kind::Preset, 43, 23, true, G_NONE}},
        // Panels and the playback strip (stretched to the layout's size).
        {306, {Kind::Panel, 204, 224, false, 0}},
        {319, {Kind::StripEnd, 16, 30, false, 0}},
        {320, {Kind::Strip, 370, 30, false, 0}},
        {321, {Kind::PlayPanel, 233, 86, false, 0}},
        // Sliders.
        {223, {Kind::SliderChannel, 370, 18, false, 0}},
        {226, {Kind::SliderThumb, 17, 18, false, 0}},
        {225, {Kind::SliderThumb, 17, 18, true, 0}},
        {337, {Kind::SliderChannel, 160, 18, false, 1}},
        {338, {Kind::SliderThumb, 17, 18, false, 1}},
        {336, {Kind::SliderThumb, 17, 18, true, 1}},
        // Tab images (three of 16 x 16) and the logo.
        {130, {Kind::TabImages, 48, 16, false, 0}},
        {298, {Kind::Logo, 120, 18, false, 0}},
        // Event list header and its bitmap scroll bars.
        {333, {Kind::Header, 2, 12, false, G_HEADER_LEFT}},
        {334, {Kind::Header, 1, 12, false, G_HEADER_BAND}},
        {335, {Kind::Header, 2, 12, false, G_HEADER_RIGHT}},
        {332, {Kind::HBar, 26, 12, false, G_ARROW_L}},
        {330, {Kind::HBar, 1, 12, false, G_TRACK_H}},
        {331, {Kind::HBar, 26, 12, false, G_ARROW_R}},
        {329, {Kind::HBar, 26, 12, false, G_THUMB_H}},
        {146, {Kind::VBar, 12, 11, false, G_CAP_TOP}},
        {328, {Kind::VBar, 12, 16, false, G_ARROW_U}},
        {143, {Kind::VBar, 12, 1, false, G_TRACK_V}},
        {145, {Kind::VBar, 12, 16, false, G_ARROW_D}},
        {150, {Kind::VBar, 11, 11, false, G_CAP_BOTTOM}},
        {144, {Kind::VBar, 12, 16, false, G_THUMB_V}},
        // Cursors: a tree drag that will drop, one that will not, and the
        // screen during playback.
        {14368, {Kind::Cursor, 32, 32, false, G_DROP}},
        {14366, {Kind::Cursor, 32, 32, false, G_NO_DROP}},
        {316, {Kind::Cursor, 32, 32, false, G_PLAYING}},
    };
    return t;
}

// The theme: a cool grey-blue frame around the video, light controls.
const QColor kFace(240, 240, 240);
const QColor kEdgeLight(255, 255, 255);
const QColor kEdgeDark(161, 161, 161);
const QColor kAccent(0, 160, 230);
const QColor kGlyph(52, 60, 78);
const QColor kPanelTop(86, 96, 122);
const QColor kPanelBottom(58, 66, 88);
// Track, arrows and caps all use this as their ground, so the pieces of a scroll bar join without
// a visible seam.
const QColor kBar(74, 82, 107);

// Draws a button face. The gradient runs light to dark when raised and dark to light when pressed,
// which makes the face look sunken.
void Bevel(QPainter& p, const QRectF& r, bool pressed, qreal radius) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (pressed) {
        g.setColorAt(0, QColor(196, 206, 222));
        g.setColorAt(1, QColor(226, 232, 242));
    } else {
        g.setColorAt(0, QColor(252, 252, 253));
        g.setColorAt(1, QColor(214, 218, 226));
    }
    p.setPen(QPen(pressed ? QColor(60, 110, 170) : QColor(120, 128, 146), 1));
    p.setBrush(g);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp at 1x: a
    // 44 x 22 button is outlined from 0.5 to 43.5 across and from 0.5 to 21.5 down.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // Only a raised button gets the highlight. It stops one radius short of both ends so that it
    // does not run across the rounded corners.
    if (!pressed) {
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        p.drawLine(QPointF(r.left() + radius, r.top() + 1.5), QPointF(r.right() - radius, r.top() + 1.5));
    }
}

// Fills with the painter's current brush, so the caller must set the brush first. The pen plays no
// part.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.fillPath(path, p.brush());
}

// Draws a symbol centred in the rectangle and scaled to it, moved half a pixel right and down when
// pressed so that it follows the face. A glyph without a case draws nothing.
void DrawGlyph(QPainter& p, int glyph, const QRectF& r, bool pressed) {
    const QPointF c = r.center() + (pressed ? QPointF(0.5, 0.5) : QPointF());
    const qreal s = std::min(r.width(), r.height());
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? QColor(20, 80, 150) : kGlyph);
    // Shapes are laid out on a 16-unit square fitted to the shorter side. A 16 x 16 pad button
    // gives u = 1; a 44 x 22 playback button gives 22 / 16 = 1.375, so the G_NEXT symbol reaches
    // 8.25 pixels to either side of the centre.
    const qreal u = s / 16.0;
    switch (glyph) {
        case G_NEXT:
            // The first triangle's tip touches the middle of the second one's base at the centre,
            // giving a double arrow. G_PREV is its mirror image.
            Triangle(p, c + QPointF(-6 * u, -4 * u), c + QPointF(-6 * u, 4 * u), c + QPointF(0, 0));
            Triangle(p, c + QPointF(0, -4 * u), c + QPointF(0, 4 * u), c + QPointF(6 * u, 0));
            break;
        case G_PREV:
            Triangle(p, c + QPointF(6 * u, -4 * u), c + QPointF(6 * u, 4 * u), c + QPointF(0, 0));
            Triangle(p, c + QPointF(0, -4 * u), c + QPointF(0, 4 * u), c + QPointF(-6 * u, 0));
            break;
        case G_STOP:
            p.drawRect(QRectF(c.x() - 4 * u, c.y() - 4 * u, 8 * u, 8 * u));
            break;
        case G_PAUSE:
            p.drawRect(QRectF(c.x() - 4 * u, c.y() - 4.5 * u, 3 * u, 9 * u));
            p.drawRect(QRectF(c.x() + 1 * u, c.y() - 4.5 * u, 3 * u, 9 * u));
            break;
        case G_PLUS:
            p.drawRect(QRectF(c.x() - 4 * u, c.y() - 1 * u, 8 * u, 2 * u));
            p.drawRect(QRectF(c.x() - 1 * u, c.y() - 4 * u, 2 * u, 8 * u));
            break;
        case G_MINUS:
            p.drawRect(QRectF(c.x() - 4 * u, c.y() - 1 * u, 8 * u, 2 * u));
            break;
        case G_UP:
            // The tip lies 3 units from the centre and the base 2.5, so the arrow is 5.5 units
            // long. The other three directions use the same numbers turned round.
            Triangle(p, c + QPointF(-4 * u, 2.5 * u), c + QPointF(4 * u, 2.5 * u), c + QPointF(0, -3 * u));
            break;
        case G_DOWN:
            Triangle(p, c + QPointF(-4 * u, -2.5 * u), c + QPointF(4 * u, -2.5 * u), c + QPointF(0, 3 * u));
            break;
        case G_LEFT:
            Triangle(p, c + QPointF(2.5 * u, -4 * u), c + QPointF(2.5 * u, 4 * u), c + QPointF(-3 * u, 0));
            break;
        case G_RIGHT:
            Triangle(p, c + QPointF(-2.5 * u, -4 * u), c + QPointF(-2.5 * u, 4 * u), c + QPointF(3 * u, 0));
            break;
        default:
            break;
    }
}

// Draws the button face, then a dark square with side x side light cells on it; the dark that
// stays visible forms the grid lines. The cell size comes from the width alone, so the rectangle
// must be square, and side must be at least 1.
void DrawSplit(QPainter& p, const QRectF& r, int side, bool pressed) {
    Bevel(p, r, pressed, 3);
    QRectF grid = r.adjusted(6, 6, -6, -6);
    if (pressed) grid.translate(0.5, 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? QColor(20, 80, 150) : kGlyph);
    p.drawRect(grid);
    p.setBrush(pressed ? QColor(150, 200, 240) : QColor(170, 190, 215));
    // Small cells need thinner lines. A 29-pixel button leaves a grid of 17: with side 3 the cells
    // are (17 - 4) / 3 = 4.33 wide, and with side 8 they are (17 - 0.6 * 9) / 8 = 1.45, where a
    // full-pixel gap would leave only 1.
    const qreal gap = side > 4 ? 0.6 : 1.0;
    const qreal cell = (grid.width() - gap * (side + 1)) / side;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            p.drawRect(QRectF(grid.left() + gap + j * (cell + gap), grid.top() + gap + i * (cell + gap), cell, cell));
}

// Panel ground with a dark outline and a faint highlight; the highlight starts 5 pixels in because
// that is the corner radius.
void DrawPanel(QPainter& p, const QRectF& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kPanelTop);
    g.setColorAt(1, kPanelBottom);
    p.setPen(QPen(QColor(40, 46, 62), 1));
    p.setBrush(g);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    p.drawLine(QPointF(r.left() + 5, r.top() + 1.5), QPointF(r.right() - 5, r.top() + 1.5));
}

void DrawSliderChannel(QPainter& p, const QRectF& r) {
    p.fillRect(r, Qt::transparent);
    // The groove is 5 pixels high and centred: in an 18-pixel channel it runs from 6.5 to 11.5,
    // and the light line drawn below it at 12.5 makes it look cut in.
    QRectF groove(r.left() + 2, r.center().y() - 2.5, r.width() - 4, 5);
    p.setPen(QPen(QColor(30, 36, 50), 1));
    p.setBrush(QColor(24, 28, 38));
    p.drawRoundedRect(groove, 2.5, 2.5);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(groove.left() + 2, groove.bottom() + 1), QPointF(groove.right() - 2, groove.bottom() + 1));
}

void DrawSliderThumb(QPainter& p, const QRectF& r, bool pressed) {
    // The knob is smaller than its picture, 13 x 16 within 17 x 18, and the margin stays
    // transparent so the channel shows around it.
    QRectF k = r.adjusted(2, 1, -2, -1);
    QLinearGradient g(k.topLeft(), k.bottomLeft());
    g.setColorAt(0, pressed ? QColor(120, 200, 250) : QColor(250, 250, 252));
    g.setColorAt(1, pressed ? kAccent : QColor(196, 204, 218));
    p.setPen(QPen(pressed ? QColor(0, 90, 150) : QColor(70, 78, 96), 1));
    p.setBrush(g);
    p.drawRoundedRect(k.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(QPen(pressed ? QColor(0, 70, 120) : QColor(110, 118, 136), 1));
    // Three grip lines, 2.5 pixels apart around the middle: on a 17 x 18 thumb they stand at x =
    // 6, 8.5 and 11 and run from y = 6 to 12.
    for (int i = -1; i <= 1; ++i)
        p.drawLine(QPointF(k.center().x() + i * 2.5, k.top() + 5), QPointF(k.center().x() + i * 2.5, k.bottom() - 5));
}

// Three icons side by side in one 48 x 16 picture, in cells that start at x = 0, 16 and 32. The
// coordinates are absolute, so a change of the size in the table does not move or scale them.
void DrawTabImages(QPainter& p) {
    // 0 Live: a camera; 1 Playback: a clock; 2 Media: a film strip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 130, 200));
    p.drawRoundedRect(QRectF(1, 5, 10, 7), 1.5, 1.5);
    Triangle(p, QPointF(11, 8.5), QPointF(15, 5.5), QPointF(15, 11.5));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QPointF(6, 8.5), 2, 2);
    p.setPen(QPen(QColor(0, 130, 200), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(24, 8), 6, 6);
    p.drawLine(QPointF(24, 8), QPointF(24, 4.5));
    p.drawLine(QPointF(24, 8), QPointF(27, 9.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 130, 200));
    p.drawRoundedRect(QRectF(34, 2, 12, 12), 1.5, 1.5);
    p.setBrush(QColor(255, 255, 255));
    // The holes sit at y = 3.5, 7.5 and 11.5 along both edges of the strip.
    for (int i = 0; i < 3; ++i) {
        p.drawRect(QRectF(35, 3.5 + i * 4, 1.5, 2));
        p.drawRect(QRectF(43.5, 3.5 + i * 4, 1.5, 2));
    }
    p.drawRect(QRectF(37.5, 4, 5, 8));
}

// A ring with a short bar at its lower right, followed by the lettering. The ring and bar end at x
// = 16, so the text starts clear of them at 20.
void DrawLogo(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(r.left() + 1, r.top() + 2, 14, 14));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(r.left() + 5, r.top() + 6, 6, 6));
    p.setBrush(kAccent);
    p.drawRect(QRectF(r.left() + 11, r.top() + 12, 5, 3));
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels and not in points keeps the lettering in proportion to the 18-pixel picture
    // whatever font resolution the screen reports.
    f.setPixelSize(13);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(f);
    p.setPen(QColor(40, 48, 70));
    p.drawText(QRectF(r.left() + 20, r.top(), r.width() - 20, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("QUELT"));
}

// Draws one piece of the list header or of a scroll bar. The ground is filled right to the edges,
// without a margin, so that neighbouring pieces meet; the exception is the thumb, whose rounded
// corners stay transparent.
void DrawBarPart(QPainter& p, int glyph, const QRectF& r) {
    switch (glyph) {
        case G_HEADER_LEFT:
        case G_HEADER_RIGHT:
            p.fillRect(r, QColor(150, 158, 176));
            // Both end pieces have their line in the left column of pixels, light for the left end
            // and dark for the right.
            p.fillRect(QRectF(r.left(), r.top(), 1, r.height()),
                       glyph == G_HEADER_LEFT ? kEdgeLight : QColor(120, 128, 146));
            break;
        case G_HEADER_BAND: {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, QColor(250, 251, 253));
            g.setColorAt(1, QColor(212, 218, 230));
            p.fillRect(r, g);
            break;
        }
        case G_TRACK_H:
        case G_TRACK_V:
            p.fillRect(r, kBar);
            break;
        case G_THUMB_H:
        case G_THUMB_V: {
            // The shading runs across the bar's thickness: top to bottom on a horizontal thumb,
            // left to right on a vertical one.
            QLinearGradient g(r.topLeft(), glyph == G_THUMB_H ? r.bottomLeft() : r.topRight());
            g.setColorAt(0, QColor(190, 200, 220));
            g.setColorAt(1, QColor(140, 152, 178));
            p.setPen(QPen(QColor(40, 46, 62), 1));
            p.setBrush(g);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            break;
        }
        case G_CAP_TOP:
        case G_CAP_BOTTOM:
            p.fillRect(r, kBar);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(58, 66, 88));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 2, 2);
            break;
        // The four arrows share this branch: the same ground, with a triangle chosen by direction.
        // Another glyph arriving here would get the plain ground only.
        default: {
            p.fillRect(r, kBar);
            p.setBrush(QColor(220, 226, 238));
            p.setPen(Qt::NoPen);
            const QPointF c = r.center();
            if (glyph == G_ARROW_L) Triangle(p, c + QPointF(3, -3.5), c + QPointF(3, 3.5), c + QPointF(-3, 0));
            if (glyph == G_ARROW_R) Triangle(p, c + QPointF(-3, -3.5), c + QPointF(-3, 3.5), c + QPointF(3, 0));
            if (glyph == G_ARROW_U) Triangle(p, c + QPointF(-3.5, 2.5), c + QPointF(3.5, 2.5), c + QPointF(0, -3));
            if (glyph == G_ARROW_D) Triangle(p, c + QPointF(-3.5, -2.5), c + QPointF(3.5, -2.5), c + QPointF(0, 3));
            break;
        }
    }
}

// The pointer, its tip at 'tip', white with a dark outline so it shows on
// video and on the light controls alike.
void DrawPointer(QPainter& p, QPointF tip, qreal scale) {
    // Outline points relative to the tip, which is the first point. At scale 1 the pointer is 11.8
    // wide and 19 high.
    static const QPointF kShape[] = {{0, 0},   {0, 16.5}, {4, 12.8}, {6.8, 19},
                                     {9.3, 18}, {6.6, 11.8}, {11.8, 11.8}};
    QPainterPath path;
    path.moveTo(tip);
    for (const QPointF& pt : kShape) path.lineTo(tip + pt * scale);
    path.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 24), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// Drag cursors have their hot spot in the middle (that is where a drag puts
// a picture cursor), play cursor at the tip in the top left corner.
void DrawCursor(QPainter& p, int glyph) {
    // The tip is one pixel in from the corner, which leaves room for the outline. CursorHotSpot
    // returns the same point, so the two must be changed together.
    if (glyph == G_PLAYING) {
        DrawPointer(p, QPointF(1, 1), 1.0);
        const QRectF badge(15, 15, 14, 14);
        p.setPen(QPen(QColor(20, 20, 24), 1));
        p.setBrush(QColor(0, 150, 70));
        p.drawEllipse(badge);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const QPointF c = badge.center();
        Triangle(p, c + QPointF(-2.5, -4), c + QPointF(-2.5, 4), c + QPointF(4, 0));
        return;
    }
    // With the tip at the middle, only 16 pixels remain below it. At 0.8 the pointer is 15.2 high
    // and ends at 31.2, inside the 32-pixel picture; at full size it would be cut off at the
    // bottom.
    DrawPointer(p, QPointF(16, 16), 0.8);
    const QRectF badge(21, 21, 10, 10);
    if (glyph == G_DROP) {
        // A cell of the grid: where the channel lands.
        p.setPen(QPen(QColor(20, 20, 24), 1));
        p.setBrush(kAccent);
        p.drawRect(badge.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(Qt::white, 1));
        // On the pixel grid, so the lines stay sharp at 1x.
        const qreal cx = badge.center().x() + 0.5, cy = badge.center().y() + 0.5;
        p.drawLine(QPointF(cx, badge.top() + 1.5), QPointF(cx, badge.bottom() - 1.5));
        p.drawLine(QPointF(badge.left() + 1.5, cy), QPointF(badge.right() - 1.5, cy));
    } else {
        // The refusal sign: a red ring with a slash from (28.5, 23.5) to (23.5, 28.5), kept short
        // so that it ends within the ring.
        p.setPen(QPen(QColor(200, 20, 20), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(badge.adjusted(1, 1, -1, -1));
        p.drawLine(badge.topRight() + QPointF(-2.5, 2.5), badge.bottomLeft() + QPointF(2.5, -2.5));
    }
}

// Paints one table entry at the origin in its nominal size. The painter is expected to scale from
// device-independent pixels already, so nothing here depends on the pixel ratio.
void Draw(QPainter& p, const Art& a) {
    const QRectF r(0, 0, a.w, a.h);
    switch (a.kind) {
        case Kind::Play:
            Bevel(p, r, a.pressed, 4);
            DrawGlyph(p, a.glyph, r, a.pressed);
            break;
        case Kind::Split:
            DrawSplit(p, r, a.glyph, a.pressed);
            break;
        case Kind::Pad:
        case Kind::Tilt:
        case Kind::Pan:
            Bevel(p, r, a.pressed, 3);
            DrawGlyph(p, a.glyph, r, a.pressed);
            break;
        case Kind::PadWide:
        case Kind::Preset:
            Bevel(p, r, a.pressed, 4);
            break;
        case Kind::Panel:
        case Kind::PlayPanel:
            DrawPanel(p, r);
            break;
        case Kind::Strip:
        // Unlike the panels, the strips have no outline and no rounded corners, so they can be
        // stretched or set against each other without showing an edge.
        case Kind::StripEnd: {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, kPanelTop);
            g.setColorAt(1, kPanelBottom);
            p.fillRect(r, g);
            break;
        }
        case Kind::SliderChannel:
            DrawSliderChannel(p, r);
            break;
        case Kind::SliderThumb:
            DrawSliderThumb(p, r, a.pressed);
            break;
        case Kind::TabImages:
            DrawTabImages(p);
            break;
        case Kind::Logo:
            DrawLogo(p, r);
            break;
        case Kind::Header:
        case Kind::HBar:
        case Kind::VBar:
            DrawBarPart(p, a.glyph, r);
            break;
        case Kind::Cursor:
            DrawCursor(p, a.glyph);
            break;
    }
}
}  // namespace

namespace SkinArt {
// Reads the table only, so asking for a size neither paints a picture nor waits for the cache's
// lock.
QSize PictureSize(int id) {
    auto it = Table().find(id);
    return it == Table().end() ? QSize() : QSize(it->second.w, it->second.h);
}

// An unknown number gives a null pixmap and leaves the cache alone. The lock is held while
// painting, so a second caller for the same picture waits and then finds it finished. Cached
// pictures are not dropped; the cache grows by one entry per number and ratio in use.
QPixmap Picture(int id, qreal dpr) {
    static std::mutex cs;
    static std::map<std::pair<int, int>, QPixmap> cache;
    auto it = Table().find(id);
    if (it == Table().end()) return {};
    // The ratio is keyed in whole hundredths, cut off and not rounded, because a floating-point
    // key would be fragile: 1.25 becomes 125, and ratios that differ only beyond that share one
    // picture.
    const std::pair<int, int> key{id, static_cast<int>(dpr * 100)};
    std::lock_guard<std::mutex> lock(cs);
    auto c = cache.find(key);
    if (c != cache.end()) return c->second;
    const Art& a = it->second;
    // The pixmap is sized in device pixels, rounded to whole ones: 44 x 22 at 1.5 becomes 66 x 33,
    // and 17 x 18 at 1.25 becomes 21 x 23.
    QPixmap pm(qRound(a.w * dpr), qRound(a.h * dpr));
    // Must be set before the painter opens: it is what lets Draw use the table's sizes at any
    // ratio.
    pm.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, and the painters leave corners and margins untouched,
    // so these have to be cleared first.
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the cache and
        // returned. Those copies share their pixels, which is sound only once painting is over.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        Draw(p, a);
    }
    cache[key] = pm;
    return pm;
}

// These points repeat the pointer tips used in DrawCursor. Unknown numbers and pictures that are
// not cursors give (0, 0).
QPoint CursorHotSpot(int id) {
    auto it = Table().find(id);
    if (it == Table().end() || it->second.kind != Kind::Cursor) return {};
    return it->second.glyph == G_PLAYING ? QPoint(1, 1) : QPoint(16, 16);
}

// An unknown number gives the default arrow. A picture of another kind does become a cursor, with
// its hot spot in the top left corner.
QCursor Cursor(int id, qreal dpr) {
    const QPixmap pm = Picture(id, dpr);
    if (pm.isNull()) return QCursor();
    const QPoint hot = CursorHotSpot(id);
    return QCursor(pm, hot.x(), hot.y());
}

// The numbers come out in ascending order, as the map is sorted by them, and not in the order the
// table is written.
std::vector<int> PictureIds() {
    std::vector<int> ids;
    for (auto& [id, art] : Table()) ids.push_back(id);
    return ids;
}
}  // namespace SkinArt

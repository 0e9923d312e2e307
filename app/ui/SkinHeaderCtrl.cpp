/*
 * Paints each header section from stretched theme pictures, then centres its caption on top,
 * shortened to fit.
 */
#include "app/ui/SkinHeaderCtrl.h"

#include <QPainter>

#include "app/ui/SkinArt.h"

CSkinHeaderCtrl::CSkinHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setFixedHeight(14);
    QFont f = font();
    f.setPixelSize(9);
    setFont(f);
    setHighlightSections(false);
}

void CSkinHeaderCtrl::paintSection(QPainter* p, const QRect& r, int logicalIndex) const {
    const qreal dpr = devicePixelRatioF();
    p->drawPixmap(r, SkinArt::Picture(334, dpr));
    // Tests the position on screen, not the column number, so after a drag the new leftmost column
    // gets the outer edge picture.
    const bool first = visualIndex(logicalIndex) == 0;
    // Inner sections start their edge one pixel early to straddle the border: a section at x = 80
    // draws it over 79 and 80.
    p->drawPixmap(QRect(first ? r.left() : r.left() - 1, r.top(), 2, r.height()),
                  SkinArt::Picture(first ? 333 : 335, dpr));
    p->drawPixmap(QRect(r.right() - 1, r.top(), 2, r.height()), SkinArt::Picture(335, dpr));
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const QRect tr = r.adjusted(2, 0, -2, 0);
    p->setPen(QColor(40, 48, 70));
    p->setFont(font());
    p->drawText(tr, Qt::AlignCenter | Qt::TextSingleLine,
                p->fontMetrics().elidedText(text, Qt::ElideRight, tr.width()));
}

#pragma once
// Dialog units of a template in pixels. The setup pages' font gives 9/5
// pixels per unit; a template with another font gives its own ratio.
#include <QRect>

struct CDialogUnits {
    int nNum = 9;
    int nDen = 5;
    int X(int dlu) const { return dlu * nNum / nDen; }
    int Y(int dlu) const { return dlu * nNum / nDen; }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
};

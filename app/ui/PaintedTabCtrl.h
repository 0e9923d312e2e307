#pragma once
// A tab bar that can take over its painting: mode 0 the style paints it,
// 1 the style paints the bar and DrawItem each tab, 2 the control paints
// everything itself. The band around the tab row has its own back colour.
#include <QTabBar>

#include "app/SkinMath.h"

class CPaintedTabCtrl : public QTabBar {
    Q_OBJECT
public:
    explicit CPaintedTabCtrl(int paintMode = 0, QWidget* parent = nullptr);
    void SetBackColor(SkinColor color);
    SkinColor BackColor() const { return m_BackColor; }
    // Outside 0..2: false, nothing changes.
    bool SetPaintMode(int mode);
    int PaintMode() const { return m_nPaintMode; }

protected:
    struct TabItem {
        int nIndex;
        bool bSelected;
        QRect rc;
    };
    virtual void DrawItem(QPainter&, const TabItem&) {}
    virtual void DrawPaneBorder(QPainter&, const QRect&) {}
    virtual void DrawTabBorder(QPainter&, const TabItem&) {}
    virtual SkinColor TabFillColor(bool) const { return kButtonFace; }
    virtual SkinColor TabTextColor(bool) const { return kWindowText; }
    void paintEvent(QPaintEvent* e) override;

    SkinColor m_BackColor = kNoBackColor;
    int m_nPaintMode = 0;
};

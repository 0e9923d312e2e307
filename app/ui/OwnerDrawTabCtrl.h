#pragma once
// The left pane's tab strip: gradient tabs with an image and a caption cut
// with an ellipsis, borders darkened and lightened from the tab colour, the
// current tab lighter and taller. The look flags are shared by all.
#include <QPixmap>

#include "app/ui/PaintedTabCtrl.h"

class COwnerDrawTabCtrl : public CPaintedTabCtrl {
    Q_OBJECT
public:
    explicit COwnerDrawTabCtrl(QWidget* parent = nullptr);
    static void SetLook(bool enable, uint32_t flags);
    static uint32_t Look() { return s_nLook; }
    // Three 16 x 16 images side by side; tab i shows image i.
    void SetImages(const QPixmap& strip) { m_Images = strip; }
    TabColors Colors() const { return TabColors{m_BackColor, s_nLook}; }
    QSize tabSizeHint(int index) const override;

protected:
    void DrawItem(QPainter& p, const TabItem& item) override;
    void DrawPaneBorder(QPainter& p, const QRect& rc) override;
    void DrawTabBorder(QPainter& p, const TabItem& item) override;
    SkinColor TabFillColor(bool selected) const override { return Colors().Fill(selected); }
    SkinColor TabTextColor(bool selected) const override { return Colors().Text(selected); }

private:
    static uint32_t s_nLook;
    QPixmap m_Images;
};

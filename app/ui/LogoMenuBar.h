#pragma once
// The main window's menu bar with the logo painted over its row at the right,
// 30 pixels in from the edge, without a background box and without a widget
// of its own; it moves with the right edge at every resize.
#include <QMenuBar>
#include <QPixmap>
#include <QRect>

class CLogoMenuBar : public QMenuBar {
public:
    explicit CLogoMenuBar(QWidget* pParent = nullptr);
    void SetLogo(const QPixmap& logo);
    // Where the logo is painted (menu bar coordinates); empty when there is
    // no logo or the menu's items reach that far.
    QRect LogoRect() const;
    static constexpr int kRightGap = 30;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QPixmap m_Logo;
};

#pragma once
// The main window's left pane: the Live, Playback and Media pages under the
// owner-drawn tab strip, on the light 3D face colour.
#include <QTabWidget>

class COwnerDrawTabCtrl;

class CMyPropertySheet : public QTabWidget {
    Q_OBJECT
public:
    explicit CMyPropertySheet(QWidget* parent = nullptr);
    COwnerDrawTabCtrl* TabCtrl() const { return m_pTabCtrl; }

private:
    COwnerDrawTabCtrl* m_pTabCtrl;
};

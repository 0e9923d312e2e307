/*
 * Replaces the tab widget's default bar with the owner-drawn one before any page is added, as
 * setTabBar requires.
 */
#include "app/ui/MyPropertySheet.h"

#include "app/ui/OwnerDrawTabCtrl.h"

CMyPropertySheet::CMyPropertySheet(QWidget* parent) : QTabWidget(parent), m_pTabCtrl(new COwnerDrawTabCtrl(this)) {
    setTabBar(m_pTabCtrl);
    setDocumentMode(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(227, 227, 227));  // the light 3D face
    setPalette(pal);
    setAutoFillBackground(true);
}

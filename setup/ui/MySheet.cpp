/*
 * Sets up the page whose tab becomes current, found by casting the tab's widget.
 */
#include "setup/ui/MySheet.h"

#include "setup/ui/SetupPage.h"

CMySheet::CMySheet(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, &CMySheet::OnTabChanged);
}

void CMySheet::AddPage(CSetupPage* page) { addTab(page, page->TabText()); }

void CMySheet::Create(QWidget* parent) {
    setParent(parent);
    setFocusPolicy(Qt::TabFocus);
    show();
    OnTabChanged(currentIndex());
}

void CMySheet::SetActivePage(int index) {
    setCurrentIndex(index);
    // currentChanged stays silent when the index is already current, so the page is set up by a
    // direct call.
    OnTabChanged(currentIndex());
}

CSetupPage* CMySheet::GetPage(int index) const { return qobject_cast<CSetupPage*>(widget(index)); }

void CMySheet::OnTabChanged(int index) {
    // An index without a page gives null and is ignored.
    if (CSetupPage* page = GetPage(index)) page->EnsureInitialised();
}

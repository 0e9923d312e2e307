#pragma once
// The property sheet of the remote setup dialog: tabs in the order the pages
// were added, each page set up the first time it is shown.
#include <QTabWidget>

class CSetupPage;

class CMySheet : public QTabWidget {
    Q_OBJECT
public:
    explicit CMySheet(QWidget* parent = nullptr);

    void AddPage(CSetupPage* page);
    // Creates the sheet as a visible child of parent.
    void Create(QWidget* parent);
    int GetActiveIndex() const { return currentIndex(); }
    void SetActivePage(int index);
    CSetupPage* GetPage(int index) const;

private:
    void OnTabChanged(int index);
};

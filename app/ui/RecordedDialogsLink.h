#pragma once
// Joins Remote Download (command 32846) and Watermark Proof (command 32831)
// to the main window: the menu's entry points run the dialogs modally with
// what they need of the window and the address book. The menu's rules gate
// both commands before they get here.
#include "app/ui/MainMenu.h"

class CAddressBook;
class CMyPellamDlg;
class QWidget;

class CRecordedDialogsLink {
public:
    explicit CRecordedDialogsLink(CAddressBook& book) : m_Book(book) {}

    // Before the dialog initialises: fills the two entry points.
    void Attach(CMyPellamDlg& dlg, CMainMenu::Entries& entries);

    void OnRemoteDownload(QWidget* parent);
    void OnWatermarkProofer(QWidget* parent);

private:
    CAddressBook& m_Book;
    CMyPellamDlg* m_pDlg = nullptr;
};

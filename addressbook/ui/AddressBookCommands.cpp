/*
 * Runs each setup or account dialog modally: check the operator's right, show the dialog, then
 * store the outcome. The dialogs live on the stack, so anything needed from their models is read
 * before the function returns.
 */
#include "addressbook/ui/AddressBookCommands.h"

#include "addressbook/AddressBook.h"
#include "addressbook/RecordEditorFinish.h"
#include "addressbook/ui/AddUserDlg.h"
#include "addressbook/ui/ChangePasswordDlg.h"
#include "addressbook/ui/SiteDlg.h"
#include "addressbook/ui/UnitDlg.h"
#include "addressbook/ui/UserManageDlg.h"
#include "addressbook/ui/UserPermissionDlg.h"

void RunUnitDialog(QWidget* owner, CAddressBook& book) {
    if (!book.CanAdminister()) return;
    CUnitDlg dlg(book, owner, 0);
    bool ok = dlg.exec() == QDialog::Accepted;
    // Called after a cancel as well, with ok telling it which way the dialog closed; the model
    // still exists here to report its closed channels.
    FinishRecordEditor(book, ok, dlg.Model().ChannelsClosed());
}

void RunSiteDialog(QWidget* owner, CAddressBook& book) {
    if (!book.CanAdminister()) return;
    CSiteDlg dlg(book, owner, 0);
    bool ok = dlg.exec() == QDialog::Accepted;
    FinishRecordEditor(book, ok, dlg.Model().ChannelsClosed());
}

void RunAddUserDialog(QWidget* owner, CAddressBook& book) {
    if (!book.CanAdminister()) return;
    CAddUserDlg dlg(book, owner);
    dlg.exec();
    book.SaveUserFile();
}

void RunUserManageDialog(QWidget* owner, CAddressBook& book) {
    if (!book.CanAdminister()) return;
    CUserManageDlg dlg(book, owner);
    dlg.exec();
    book.SaveUserFile();
}

void RunChangePasswordDialog(QWidget* owner, CAddressBook& book) {
    // Being logged in is enough here; administrator rights are not asked for, as the dialog works
    // on the operator's own account.
    if (!book.IsLoggedIn()) return;
    // The account that logged in, not the name a loaded book goes by.
    CChangePasswordDlg dlg(book, book.m_strLoginName, owner);
    dlg.exec();
    book.SaveUserFile();
}

void RunUserPermissionDialog(QWidget* owner, CAddressBook& book) {
    if (!book.CanAdminister()) return;
    CUserPermissionDlg dlg(book, owner);
    if (dlg.exec() == QDialog::Accepted) dlg.SavePermissions();
}

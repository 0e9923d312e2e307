#pragma once
// The Setup and Security commands of the address book and the accounts, as
// the main window's handlers call them. Each does nothing unless the right
// operator is logged in, and saves what its dialog changed.
class CAddressBook;
class QWidget;

// Unit (32806) and Site (32784): administrator only; the book is saved after
// Update and re-synchronised either way.
void RunUnitDialog(QWidget* owner, CAddressBook& book);
void RunSiteDialog(QWidget* owner, CAddressBook& book);
// Add User (32775), User Management (32803): administrator only; the user
// file is written after the dialog whatever closed it.
void RunAddUserDialog(QWidget* owner, CAddressBook& book);
void RunUserManageDialog(QWidget* owner, CAddressBook& book);
// Change Password (32776): the account that logged in.
void RunChangePasswordDialog(QWidget* owner, CAddressBook& book);
// User Permission (32843): administrator only; stored on OK.
void RunUserPermissionDialog(QWidget* owner, CAddressBook& book);

#pragma once
// The Live page's "Load Addr": the operator picks another address book, which
// is loaded with its session file for whoever is logged in.
class CAddressBook;
class QWidget;

// Returns true when a book was chosen and loaded.
bool RunLoadAddressFileDialog(QWidget* owner, CAddressBook& book);

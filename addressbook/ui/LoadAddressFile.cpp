/*
 * Lets the operator pick an address file, starting in the book's data folder, and loads it; a
 * cancelled picker gives an empty path and changes nothing.
 */
#include "addressbook/ui/LoadAddressFile.h"

#include <QFileDialog>

#include "addressbook/AddressBook.h"
#include "uikit/UiText.h"

bool RunLoadAddressFileDialog(QWidget* owner, CAddressBook& book) {
    QString path = QFileDialog::getOpenFileName(owner, QString(), FromUtf8(book.DataDir()),
                                                LoadText(IDS_ADDRESS_FILE_FILTER));
    if (path.isEmpty()) return false;
    return book.LoadOtherAddressFile(path.toStdString());
}

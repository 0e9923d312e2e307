#include "addressbook/ui/LoadAddressFile.h"

#include <QFileDialog>

#include "addressbook/AddressBook.h"

bool RunLoadAddressFileDialog(QWidget* owner, CAddressBook& book) {
    QString path = QFileDialog::getOpenFileName(owner, QString(), QString::fromStdString(book.DataDir()),
                                                "User Address Files (*ar.bin)");
    if (path.isEmpty()) return false;
    return book.LoadOtherAddressFile(path.toStdString());
}

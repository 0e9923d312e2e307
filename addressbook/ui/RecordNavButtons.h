#pragma once
// The record navigator's five buttons (first, previous, next, last, new) of
// the Unit and Site dialogs, with the record number and the total.
#include <QHBoxLayout>

class CDialogBase;
class QLabel;
class QPushButton;

struct RecordNavButtons {
    QPushButton* pFirst = nullptr;
    QPushButton* pPrev = nullptr;
    QPushButton* pNext = nullptr;
    QPushButton* pLast = nullptr;
    QPushButton* pNew = nullptr;
    QLabel* pNumber = nullptr;
    QLabel* pTotal = nullptr;
};

// Builds the row "record: |< < n > >| *   total: m"; recordLabel and totalLabel
// are the static-text numbers of the dialog's "record:" and "total:".
QHBoxLayout* BuildRecordNavigator(CDialogBase& dlg, RecordNavButtons& nav, int recordLabel, int totalLabel);

// Every push button of the dialog: Enter presses none of them.
void DisableAutoDefault(CDialogBase& dlg);

/*
 * Lays out a record navigator and stores its widgets in the caller's RecordNavButtons, where the
 * dialog connects and updates them. No clicks are handled here.
 */
#include "addressbook/ui/RecordNavButtons.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "uikit/DialogBase.h"

namespace {
QPushButton* NavButton(CDialogBase& dlg, int id, QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(&dlg);
    b->setObjectName(QStringLiteral("nav%1").arg(id));
    b->setIcon(dlg.style()->standardIcon(icon));
    b->setToolTip(dlg.ControlText(id));
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// The widgets belong to dlg, but the returned row has no parent yet: the caller must add it to a
// layout.
QHBoxLayout* BuildRecordNavigator(CDialogBase& dlg, RecordNavButtons& nav, int recordLabel, int totalLabel) {
    nav.pFirst = NavButton(dlg, 1075, QStyle::SP_MediaSkipBackward);
    nav.pPrev = NavButton(dlg, 1076, QStyle::SP_MediaSeekBackward);
    nav.pNext = NavButton(dlg, 1091, QStyle::SP_MediaSeekForward);
    nav.pLast = NavButton(dlg, 1092, QStyle::SP_MediaSkipForward);
    nav.pNew = NavButton(dlg, 1093, QStyle::SP_FileIcon);
    nav.pNumber = new QLabel(&dlg);
    nav.pNumber->setObjectName("recordNumber");
    nav.pNumber->setMinimumWidth(dlg.DluX(16));
    nav.pNumber->setAlignment(Qt::AlignCenter);
    nav.pTotal = new QLabel(&dlg);
    nav.pTotal->setObjectName("recordTotal");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(dlg.StaticText(recordLabel), &dlg));
    row->addWidget(nav.pFirst);
    row->addWidget(nav.pPrev);
    row->addWidget(nav.pNumber);
    row->addWidget(nav.pNext);
    row->addWidget(nav.pLast);
    row->addWidget(nav.pNew);
    row->addSpacing(dlg.DluX(8));
    row->addWidget(new QLabel(dlg.StaticText(totalLabel), &dlg));
    row->addWidget(nav.pTotal);
    // The stretch comes last, so widgets the caller appends to the row end up at its right edge.
    row->addStretch(1);
    return row;
}

// Finds the buttons that exist at the time of the call, so it has to come after the last one is
// made. In a QDialog, push buttons start out auto-default.
void DisableAutoDefault(CDialogBase& dlg) {
    for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

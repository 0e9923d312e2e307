/*
 * Lists one user per row, with the name in column 0 and a check box in columns 1 to 7. A click
 * goes from itemChanged to the model, and a refused one is put back from the model's stored bit.
 * m_bFilling mutes itemChanged while the code itself writes the boxes. List positions serve as the
 * model's row numbers, so the list is refilled after a deletion.
 */
#include "addressbook/ui/UserManageDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <algorithm>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CUserManageDlg::CUserManageDlg(CAddressBook& book, QWidget* parent)
    : CDialogBase(IDD, parent), m_Prompts(this), m_Model(book, m_Prompts) {
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName("users1242");
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setHeaderLabels({LoadText(IDS_COL_USER_NAME), LoadText(IDS_COL_PRINT), LoadText(IDS_COL_PLAY_FILES),
                              LoadText(IDS_COL_HDD), LoadText(IDS_COL_DOWNLOAD), LoadText(IDS_COL_PTZ),
                              LoadText(IDS_COL_LOG_VIEW), LoadText(IDS_SETUP_TITLE)});
    m_pList->setAccessibleName(CaptionText());
    // Every header readable without scrolling.
    int width = 0;
    // The list is still empty, so the header texts set the widths. Each column gets 4 dialog units
    // of extra room but at least 40: if those were 8 and 80 pixels, a 60 pixel header would get 80
    // and a 90 pixel one 98. The sum becomes the list's minimum width.
    for (int c = 0; c < 8; ++c) {
        m_pList->resizeColumnToContents(c);
        m_pList->setColumnWidth(c, std::max(m_pList->columnWidth(c) + DluX(4), DluX(40)));
        width += m_pList->columnWidth(c);
    }
    for (int c = 1; c < 8; ++c) m_pList->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    m_pList->setMinimumSize(width + DluX(8), DluY(120));

    m_pDelete = new QPushButton(ControlText(3), this);
    m_pDelete->setObjectName("delete3");
    m_pClose = new QPushButton(ControlText(1), this);
    m_pClose->setObjectName("close1");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pDelete);
    buttons->addStretch(1);
    buttons->addWidget(m_pClose);
    // Enter presses Close unless the focus is on another button, which keeps a stray key from
    // starting a deletion.
    m_pClose->setDefault(true);
    connect(m_pDelete, &QPushButton::clicked, this, &CUserManageDlg::OnDeleteUser);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    // An accepted click needs no further step, as the box already shows the new state. Without
    // m_bFilling, the setCheckState below would enter this handler again.
    connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_bFilling) return;
        const int row = m_pList->indexOfTopLevelItem(item);
        if (!m_Model.OnClick(row, column)) {
            m_bFilling = true;  // refused: the box shows the stored bit again
            item->setCheckState(column, m_Model.IsChecked(row, column) ? Qt::Checked : Qt::Unchecked);
            m_bFilling = false;
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addLayout(buttons);
}

CUserManageDlg::~CUserManageDlg() = default;

bool CUserManageDlg::OnInitDialog() {
    FillList();
    return true;
}

// clear() deletes the old items, so item pointers must not be kept across this call. Rows are
// added in model order, which keeps indexOfTopLevelItem equal to the model's row.
void CUserManageDlg::FillList() {
    m_bFilling = true;
    m_pList->clear();
    for (int row = 0; row < m_Model.RowCount(); ++row) {
        auto* item = new QTreeWidgetItem(m_pList, {FromUtf8(m_Model.Name(row))});
        if (m_Model.CanEdit()) item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        for (int c = 1; c < 8; ++c) item->setCheckState(c, m_Model.IsChecked(row, c) ? Qt::Checked : Qt::Unchecked);
    }
    m_bFilling = false;
}

void CUserManageDlg::OnDeleteUser() {
    QTreeWidgetItem* item = m_pList->currentItem();
    // The current item can stay current after it is deselected, so both are checked: a row that is
    // not highlighted is not deleted.
    if (!item || !item->isSelected()) return;
    if (m_Model.OnDeleteUser(m_pList->indexOfTopLevelItem(item))) FillList();
}

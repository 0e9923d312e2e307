/*
 * Shows the sites and units in a tree beside a check list of users. Selecting a node passes its
 * kind and site index to the model, and ShowSiteUsers then rebuilds the list from the model's
 * checks; a ticked box goes back through OnUserClicked. The model's working table is the shared
 * state, and the list is only a picture of it for the current selection. SavePermissions is a
 * separate call, to be made once the dialog has been accepted.
 */
#include "addressbook/ui/UserPermissionDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

CUserPermissionDlg::CUserPermissionDlg(CAddressBook& book, QWidget* parent)
    : CDialogBase(IDD, parent), m_Model(book) {
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName("sites1124");
    m_pTree->setHeaderHidden(true);
    m_pTree->setMinimumSize(DluX(120), DluY(140));
    m_pUsers = new QTreeWidget(this);
    m_pUsers->setObjectName("users1242");
    m_pUsers->setRootIsDecorated(false);
    m_pUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pUsers->setHeaderLabels({LoadText(IDS_COL_PERMISSION), LoadText(IDS_COL_USER_NAME)});
    m_pUsers->setColumnWidth(0, DluX(60));
    m_pUsers->setMinimumSize(DluX(150), DluY(140));

    auto* treeLabel = new QLabel(StaticText(0), this);
    treeLabel->setBuddy(m_pTree);
    auto* userLabel = new QLabel(StaticText(1), this);
    userLabel->setBuddy(m_pUsers);
    auto* grid = new QGridLayout;
    grid->addWidget(treeLabel, 0, 0);
    grid->addWidget(userLabel, 0, 1);
    grid->addWidget(m_pTree, 1, 0);
    grid->addWidget(m_pUsers, 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_pOk = buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal brings a null item when the tree loses its current node, for example while it is
    // cleared, and OnSelChangedSiteTree would dereference it.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) OnSelChangedSiteTree();
    });
    connect(m_pUsers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Only column 0 carries the check box. Without the m_bFilling test, each box set by
        // ShowSiteUsers would reach the model as a user's click.
        if (m_bFilling || column != 0) return;
        m_Model.OnUserClicked(m_pUsers->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

CUserPermissionDlg::~CUserPermissionDlg() = default;

bool CUserPermissionDlg::OnInitDialog() {
    // Must come first: FillSiteTree selects a site, which already asks the model for users and
    // checks.
    m_Model.LoadTable();
    FillSiteTree();
    // Needed when there are no sites, since nothing is then selected and no signal fills the list.
    // Otherwise it repeats the fill with the same selection.
    ShowSiteUsers();
    return true;
}

void CUserPermissionDlg::FillSiteTree() {
    m_pTree->clear();
    auto* root = new QTreeWidgetItem(m_pTree, {LoadText(IDS_TREE_SITES)});
    // The root gets no kSiteRole. Reading it later yields an invalid QVariant, whose toInt() is 0,
    // so the index passed for the root has no meaning and the kind must be looked at first.
    root->setData(0, kKindRole, static_cast<int>(PermissionNode::Root));
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    for (int s = 0; s < m_Model.SiteCount(); ++s) {
        auto* site = new QTreeWidgetItem(root, {FromUtf8(m_Model.SiteName(s))});
        site->setData(0, kKindRole, static_cast<int>(PermissionNode::Site));
        site->setData(0, kSiteRole, s);
        site->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        for (const std::string& name : m_Model.UnitNames(s)) {
            auto* unit = new QTreeWidgetItem(site, {FromUtf8(name)});
            unit->setData(0, kKindRole, static_cast<int>(PermissionNode::Unit));
            // A unit carries the index of its site, so units of site 2 all report 2 and differ
            // from the site node only in kind.
            unit->setData(0, kSiteRole, s);
            unit->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
        }
        site->setExpanded(true);
    }
    root->setExpanded(true);
    // Emits currentItemChanged at once, so the user list is filled before this method returns.
    if (root->childCount() > 0) m_pTree->setCurrentItem(root->child(0));
}

// Row u stands for the model's user u, which is what the itemChanged handler sends back. Checks()
// must have an entry for each name, as checks[u] is not range-checked.
void CUserPermissionDlg::ShowSiteUsers() {
    m_bFilling = true;
    m_pUsers->clear();
    const std::vector<std::string> names = m_Model.UserNames();
    const std::vector<bool> checks = m_Model.Checks();
    for (size_t u = 0; u < names.size(); ++u) {
        auto* item = new QTreeWidgetItem(m_pUsers, {QString(), FromUtf8(names[u])});
        Qt::ItemFlags flags = item->flags() | Qt::ItemIsUserCheckable;
        // Disabled rows still show their ticks but ignore clicks.
        if (!m_Model.RowsEnabled()) flags &= ~Qt::ItemIsEnabled;
        item->setFlags(flags);
        item->setCheckState(0, checks[u] ? Qt::Checked : Qt::Unchecked);
    }
    m_bFilling = false;
}

void CUserPermissionDlg::OnSelChangedSiteTree() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    auto kind = static_cast<PermissionNode>(item->data(0, kKindRole).toInt());
    m_Model.OnSelect(kind, item->data(0, kSiteRole).toInt());
    ShowSiteUsers();
}

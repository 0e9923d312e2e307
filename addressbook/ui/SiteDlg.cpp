/*
 * Shows one site record at a time and turns the operator's actions into calls on CSiteDlgModel,
 * which answers through the ISiteDlgView methods. The constructor builds the widgets and connects
 * them; OnInitDialog fills the available units and the users before the model's own start-up call.
 * Rows are passed to the model as indexes, so list order must match the order of the model's
 * vectors. Setting widgets from code can emit the same signals as the operator does, which is why
 * m_bFillingUsers exists.
 */
#include "addressbook/ui/SiteDlg.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "addressbook/AddressBook.h"

namespace {
QTreeWidget* UnitList(CDialogBase& dlg, const char* name) {
    auto* list = new QTreeWidget(&dlg);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels({LoadText(IDS_COL_UNIT), LoadText(IDS_COL_IP_ADDRESS), LoadText(IDS_COL_PORT)});
    list->setColumnWidth(0, dlg.DluX(60));
    list->setColumnWidth(1, dlg.DluX(80));
    list->setColumnWidth(2, dlg.DluX(30));
    list->setMinimumSize(dlg.DluX(180), dlg.DluY(90));
    return list;
}

// Replaces the whole list, so any selection is lost. Each item appends itself to the list it is
// given as parent, and the list owns it; row i therefore stands for rows[i].
void FillUnitList(QTreeWidget* list, const std::vector<SiteUnitRow>& rows) {
    list->clear();
    for (const SiteUnitRow& r : rows)
        new QTreeWidgetItem(list, {FromUtf8(r.desc), FromUtf8(r.address), QString::number(r.port)});
}

// Returns the indexes in ascending order, whatever order the rows were picked in: with rows 2 and
// 0 selected, the result is {0, 2}.
std::vector<int> SelectedRows(QTreeWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

QLabel* Buddy(CDialogBase& dlg, int n, QWidget* buddy) {
    auto* label = new QLabel(dlg.StaticText(n), &dlg);
    label->setBuddy(buddy);
    return label;
}
}  // namespace

CSiteDlg::CSiteDlg(CAddressBook& book, QWidget* parent, int startIndex) : CDialogBase(IDD, parent), m_Prompts(this) {
    // The model gets this dialog as its view before any widget exists, so the view methods may be
    // used only after the constructor has built them.
    m_pModel = std::make_unique<CSiteDlgModel>(book, *this, m_Prompts, startIndex);

    m_pName = new QLineEdit(this);
    m_pName->setObjectName("name1124");
    m_pName->setMaxLength(259);
    m_pNotes = new QLineEdit(this);
    m_pNotes->setObjectName("notes1090");
    m_pNotes->setMaxLength(259);
    auto* form = new QFormLayout;
    form->addRow(StaticText(0), m_pName);
    form->addRow(StaticText(1), m_pNotes);

    m_pAvailable = UnitList(*this, "available1125");
    m_pSelected = UnitList(*this, "selected1126");
    m_pAdd = new QPushButton(ControlText(1259), this);
    m_pAdd->setObjectName("add1259");
    m_pUsers = new QTreeWidget(this);
    m_pUsers->setObjectName("users1261");
    m_pUsers->setRootIsDecorated(false);
    m_pUsers->setHeaderLabels({LoadText(IDS_COL_PERMISSION), LoadText(IDS_COL_USER_NAME)});
    m_pUsers->setColumnWidth(0, DluX(60));
    m_pUsers->setMinimumSize(DluX(150), DluY(90));

    auto* lists = new QGridLayout;
    lists->addWidget(Buddy(*this, 2, m_pAvailable), 0, 0);
    lists->addWidget(Buddy(*this, 3, m_pSelected), 0, 2);
    lists->addWidget(Buddy(*this, 4, m_pUsers), 0, 3);
    lists->addWidget(m_pAvailable, 1, 0);
    lists->addWidget(m_pAdd, 1, 1, Qt::AlignVCenter);
    lists->addWidget(m_pSelected, 1, 2);
    lists->addWidget(m_pUsers, 1, 3);
    for (int c : {0, 2, 3}) lists->setColumnStretch(c, 1);

    m_pDelete = new QPushButton(ControlText(1073), this);
    m_pDelete->setObjectName("delete1073");
    m_pUpdate = new QPushButton(ControlText(3), this);
    m_pUpdate->setObjectName("update3");
    auto* bottom = BuildRecordNavigator(*this, m_Nav, 5, 6);
    bottom->addWidget(m_pDelete);
    bottom->addWidget(m_pUpdate);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(lists);
    layout->addLayout(bottom);
    // Must follow the creation of all the buttons, the navigator's included. With no default
    // button left, Enter in the name field does not press Update or Delete.
    DisableAutoDefault(*this);

    // setText also emits textChanged, so when ShowNameNotes changes the texts the model hears them
    // back through these two handlers.
    connect(m_pName, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_pModel->OnNameChanged(t.toStdString()); });
    connect(m_pNotes, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_pModel->OnNotesChanged(t.toStdString()); });
    connect(m_pAdd, &QPushButton::clicked, this, &CSiteDlg::AddSelectedUnits);
    // The double-clicked item itself is not passed on: the handlers act on the selected rows.
    connect(m_pAvailable, &QTreeWidget::itemDoubleClicked, this, &CSiteDlg::AddSelectedUnits);
    connect(m_pSelected, &QTreeWidget::itemDoubleClicked, this, &CSiteDlg::RemoveSelectedUnits);
    m_pAvailable->installEventFilter(this);
    m_pSelected->installEventFilter(this);
    connect(m_pUsers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Only the tick in column 0 matters, and changes made while the list is being filled or
        // refreshed are not the operator's.
        if (m_bFillingUsers || column != 0) return;
        m_pModel->OnUserChecked(m_pUsers->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
    connect(m_Nav.pFirst, &QPushButton::clicked, this, [this] { m_pModel->OnFirst(); });
    connect(m_Nav.pPrev, &QPushButton::clicked, this, [this] { m_pModel->OnPrev(); });
    connect(m_Nav.pNext, &QPushButton::clicked, this, [this] { m_pModel->OnNext(); });
    connect(m_Nav.pLast, &QPushButton::clicked, this, [this] { m_pModel->OnLast(); });
    connect(m_Nav.pNew, &QPushButton::clicked, this, [this] { m_pModel->OnNew(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { m_pModel->OnDelete(); });
    connect(m_pUpdate, &QPushButton::clicked, this, &CSiteDlg::OnUpdate);
}

CSiteDlg::~CSiteDlg() = default;

bool CSiteDlg::OnInitDialog() {
    FillUnitList(m_pAvailable, m_pModel->AvailableUnits());
    if (m_pAvailable->topLevelItemCount() > 0) m_pAvailable->topLevelItem(0)->setSelected(true);
    // Setting the check states emits itemChanged; the flag keeps these from reaching the model as
    // clicks. The rows have to exist before the model's OnInitDialog, because ShowUserChecks sets
    // existing rows and adds none.
    m_bFillingUsers = true;
    for (const std::string& name : m_pModel->UserNames()) {
        auto* item = new QTreeWidgetItem(m_pUsers, {QString(), FromUtf8(name)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    m_bFillingUsers = false;
    m_pModel->OnInitDialog();
    m_pName->setFocus();
    return true;
}

bool CSiteDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        // Enter acts like a double-click in either unit list. Returning true stops the key there,
        // so neither the list nor the dialog handles it again.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_pAvailable) AddSelectedUnits();
            if (watched == m_pSelected) RemoveSelectedUnits();
            if (watched == m_pAvailable || watched == m_pSelected) return true;
        }
    }
    return CDialogBase::eventFilter(watched, event);
}

void CSiteDlg::AddSelectedUnits() {
    m_pModel->AddSelectedUnits(SelectedRows(m_pAvailable));
}

void CSiteDlg::RemoveSelectedUnits() {
    m_pModel->RemoveSelectedUnits(SelectedRows(m_pSelected));
}

void CSiteDlg::OnUpdate() {
    // Closes the dialog only if the model took the update; otherwise it stays open.
    if (m_pModel->OnUpdate()) accept();
}

void CSiteDlg::ShowNameNotes(const std::string& name, const std::string& notes) {
    m_pName->setText(FromUtf8(name));
    m_pNotes->setText(FromUtf8(notes));
}

void CSiteDlg::ShowSelectedUnits(const std::vector<SiteUnitRow>& rows) {
    FillUnitList(m_pSelected, rows);
}

void CSiteDlg::ShowUserChecks(const std::vector<bool>& checks) {
    m_bFillingUsers = true;
    // Stops at the shorter of the two: with 3 user rows and 2 checks, the third row keeps its tick
    // state.
    for (int i = 0; i < m_pUsers->topLevelItemCount() && static_cast<size_t>(i) < checks.size(); ++i)
        m_pUsers->topLevelItem(i)->setCheckState(0, checks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    m_bFillingUsers = false;
}

void CSiteDlg::ShowRecordNumber(int number) {
    m_Nav.pNumber->setText(QString::number(number));
}

void CSiteDlg::ShowTotal(int total) {
    m_Nav.pTotal->setText(QString::number(total));
}

void CSiteDlg::EnablePrev(bool bEnable) {
    m_Nav.pPrev->setEnabled(bEnable);
}

// Next and New are switched together, so the model cannot allow one without the other.
void CSiteDlg::EnableNextNew(bool bEnable) {
    m_Nav.pNext->setEnabled(bEnable);
    m_Nav.pNew->setEnabled(bEnable);
}

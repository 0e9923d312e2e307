/*
 * Builds the unit editor window and ties it to its CUnitDlgModel. Input travels from widget
 * signals to the model's On... methods, and the model answers through the IUnitDlgView overrides,
 * which write the widgets. Edits and the port box also report changes made by code, so a
 * ShowRecord call comes back to the model as change reports; the option boxes report clicks only.
 * The view methods rely on m_Edits, m_Options and m_Nav, which the constructor fills.
 */
#include "addressbook/ui/UnitDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CUnitDlg::CUnitDlg(CAddressBook& book, QWidget* parent, int startIndex)
    : CDialogBase(IDD, parent), m_Prompts(this) {
    // The model receives this view while the widget pointers are still unset. It is created first
    // because the lambdas connected below go through m_pModel as soon as a signal arrives.
    m_pModel = std::make_unique<CUnitDlgModel>(book, *this, m_Prompts, startIndex);

    auto* main = new QFormLayout;
    main->addRow(StaticText(0), AddEdit(UnitField::Desc, 1080));
    main->addRow(StaticText(1), AddEdit(UnitField::Address, 1001));
    m_pPort = new QSpinBox(this);
    m_pPort->setObjectName("port1002");
    // setRange moves the value from 0 to 1 and setValue then moves it to 80. Neither step reaches
    // the model, because valueChanged is connected only at the end of the constructor.
    m_pPort->setRange(1, 65535);
    m_pPort->setGroupSeparatorShown(false);
    m_pPort->setValue(80);
    main->addRow(StaticText(2), m_pPort);
    auto* options = new QHBoxLayout;
    const std::pair<UnitOption, int> boxes[] = {
        {UnitOption::Watch, 1424}, {UnitOption::Connect, 1423}, {UnitOption::Alarm, 1425}};
    for (auto [option, id] : boxes) {
        auto* box = new QCheckBox(ControlText(id), this);
        box->setObjectName(QStringLiteral("option%1").arg(id));
        box->setChecked(true);
        m_Options[option] = box;
        options->addWidget(box);
        // clicked is not emitted by setChecked, so ShowRecord can set the boxes without reporting
        // back. The option is copied into o because C++17 does not let a lambda capture a
        // structured binding by name.
        connect(box, &QCheckBox::clicked, this, [this, o = option](bool b) { m_pModel->OnOptionClicked(o, b); });
    }
    options->addStretch(1);
    auto* optionLabel = new QLabel(StaticText(3), this);
    optionLabel->setBuddy(m_Options[UnitOption::Watch]);
    main->addRow(optionLabel, options);

    auto* group = new QGroupBox(StaticText(4), this);
    auto* extra = new QFormLayout(group);
    extra->addRow(StaticText(5), AddEdit(UnitField::UnitId, 1082));
    QLineEdit* password = AddEdit(UnitField::Password, 1083);
    password->setEchoMode(QLineEdit::Password);
    extra->addRow(StaticText(6), password);
    extra->addRow(StaticText(7), AddEdit(UnitField::Phone, 1084));
    extra->addRow(StaticText(8), AddEdit(UnitField::Street, 1085));
    extra->addRow(StaticText(9), AddEdit(UnitField::City, 1086));
    extra->addRow(StaticText(10), AddEdit(UnitField::State, 1087));
    extra->addRow(StaticText(11), AddEdit(UnitField::Zip, 1088));
    extra->addRow(StaticText(12), AddEdit(UnitField::Country, 1089));
    extra->addRow(StaticText(13), AddEdit(UnitField::Notes, 1090));

    m_pDelete = new QPushButton(ControlText(1073), this);
    m_pDelete->setObjectName("delete1073");
    m_pUpdate = new QPushButton(ControlText(3), this);
    m_pUpdate->setObjectName("update3");
    // Has to come before the m_Nav connects below, which use the button pointers it puts there.
    auto* bottom = BuildRecordNavigator(*this, m_Nav, 14, 15);
    bottom->addWidget(m_pDelete);
    bottom->addWidget(m_pUpdate);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(main);
    layout->addWidget(group);
    layout->addLayout(bottom);
    DisableAutoDefault(*this);
    setMinimumWidth(DluX(300));

    connect(m_pPort, &QSpinBox::valueChanged, this, [this](int v) { m_pModel->OnPortChanged(v); });
    connect(m_Nav.pFirst, &QPushButton::clicked, this, [this] { m_pModel->OnFirst(); });
    connect(m_Nav.pPrev, &QPushButton::clicked, this, [this] { m_pModel->OnPrev(); });
    connect(m_Nav.pNext, &QPushButton::clicked, this, [this] { m_pModel->OnNext(); });
    connect(m_Nav.pLast, &QPushButton::clicked, this, [this] { m_pModel->OnLast(); });
    connect(m_Nav.pNew, &QPushButton::clicked, this, [this] { m_pModel->OnNew(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { m_pModel->OnDelete(); });
    connect(m_pUpdate, &QPushButton::clicked, this, &CUnitDlg::OnUpdate);
}

CUnitDlg::~CUnitDlg() = default;

// Creates one edit, registers it in m_Edits under its field and wires it to the model; the caller
// only places it in a layout. The id goes into the object name alone, so lookups go by field.
QLineEdit* CUnitDlg::AddEdit(UnitField field, int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    edit->setMaxLength(259);  // what a text of the address book holds
    m_Edits[field] = edit;
    // textChanged also reports programmatic changes, as the model expects.
    connect(edit, &QLineEdit::textChanged, this,
            [this, field](const QString& t) { m_pModel->OnTextChanged(field, t.toStdString()); });
    return edit;
}

// The model starts here and not in the constructor, so any view call it makes finds the widgets
// built.
bool CUnitDlg::OnInitDialog() {
    m_pModel->OnInitDialog();
    m_Edits[UnitField::Desc]->setFocus();
    return true;
}

// Each setText that changes a text emits textChanged at once, so OnTextChanged runs inside this
// loop while later fields still show the previous record. rec is read through pointers until the
// end and must stay valid during those calls.
void CUnitDlg::ShowRecord(const UnitInfo& rec) {
    const std::pair<UnitField, const std::string*> texts[] = {
        {UnitField::Desc, &rec.unitDesc},  {UnitField::Address, &rec.address}, {UnitField::UnitId, &rec.unitId},
        {UnitField::Password, &rec.unitPassword}, {UnitField::Phone, &rec.phone}, {UnitField::Street, &rec.street},
        {UnitField::City, &rec.city},      {UnitField::State, &rec.state},     {UnitField::Zip, &rec.zip},
        {UnitField::Country, &rec.country}, {UnitField::Notes, &rec.notes}};
    for (auto [field, text] : texts) m_Edits[field]->setText(FromUtf8(*text));
    // Any nonzero option counts as set: 2 checks the box just as 1 does.
    m_Options[UnitOption::Watch]->setChecked(rec.watchOption != 0);
    m_Options[UnitOption::Connect]->setChecked(rec.connectOption != 0);
    m_Options[UnitOption::Alarm]->setChecked(rec.alarmOption != 0);
    // The spin box limits the value to 1..65535. A stored port of 0 is shown as 1, and if the box
    // held 80 before, the model gets OnPortChanged(1).
    m_pPort->setValue(rec.port);
}

// The number is shown as passed, with no offset added, so the model decides where counting starts.
void CUnitDlg::ShowRecordNumber(int number) {
    m_Nav.pNumber->setText(QString::number(number));
}

void CUnitDlg::ShowTotal(int total) {
    m_Nav.pTotal->setText(QString::number(total));
}

void CUnitDlg::EnablePrev(bool bEnable) {
    m_Nav.pPrev->setEnabled(bEnable);
}

void CUnitDlg::EnableNextNew(bool bEnable) {
    m_Nav.pNext->setEnabled(bEnable);
    m_Nav.pNew->setEnabled(bEnable);
}

// A false result from the model keeps the window open with the entered texts; only true closes it
// as accepted.
void CUnitDlg::OnUpdate() {
    if (m_pModel->OnUpdate()) accept();
}

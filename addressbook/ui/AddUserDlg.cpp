/*
 * Builds the form for a new operator account and passes what is typed and ticked to m_Model, which
 * decides. Box clicks go to the model at once, while the four texts are handed over together when
 * OK is pressed. The dialog accepts only if the model does, and every way of closing runs through
 * done, which empties the password edits.
 */
#include "addressbook/ui/AddUserDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "addressbook/UserRec.h"

namespace {
QLineEdit* Edit(QWidget* parent, const char* name, bool bPassword) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (bPassword) e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(64);
    return e;
}
}  // namespace

// m_Prompts is built before m_Model, following the order of the members in the class, because the
// model's constructor takes it.
CAddUserDlg::CAddUserDlg(CAddressBook& book, QWidget* parent)
    : CDialogBase(IDD, parent), m_Prompts(this), m_Model(book, m_Prompts) {
    m_pAdminPassword = Edit(this, "adminPassword1102", true);
    m_pUserName = Edit(this, "userName1099", false);
    m_pPassword = Edit(this, "password1100", true);
    m_pConfirm = Edit(this, "confirm1098", true);
    auto* form = new QFormLayout;
    form->addRow(StaticText(0), m_pAdminPassword);
    form->addRow(StaticText(1), m_pUserName);
    form->addRow(StaticText(2), m_pPassword);
    form->addRow(StaticText(3), m_pConfirm);

    // Makes one titled group: an "all" box on top and one box per id and bit pair below. bClient
    // chooses which of the model's two permission sets the clicks go to, and each box is entered
    // in m_Boxes under its control id so that Box can find it.
    auto makeGroup = [this](int title, int allId, std::initializer_list<std::pair<int, int32_t>> boxes, bool bClient) {
        auto* group = new QGroupBox(StaticText(title), this);
        auto* v = new QVBoxLayout(group);
        auto* all = new QCheckBox(ControlText(allId), group);
        all->setObjectName(QStringLiteral("box%1").arg(allId));
        m_Boxes[allId] = all;
        v->addWidget(all);
        std::vector<QCheckBox*> singles;
        for (auto [id, bit] : boxes) {
            auto* box = new QCheckBox(ControlText(id), group);
            box->setObjectName(QStringLiteral("box%1").arg(id));
            m_Boxes[id] = box;
            singles.push_back(box);
            v->addWidget(box);
            // clicked: only the user's own clicks toggle a bit.
            connect(box, &QCheckBox::clicked, this, [this, bit = bit, bClient] {
                // The bit is copied into the handler, which runs long after the loop has ended.
                bClient ? m_Model.ToggleClientBit(bit) : m_Model.ToggleUnitBit(bit);
            });
        }
        v->addStretch(1);
        connect(all, &QCheckBox::clicked, this, [this, singles, bClient](bool bChecked) {
            // When the model returns true, the single boxes are ticked to match; otherwise they
            // stay as they are. setChecked does not emit clicked, so this toggles no bit a second
            // time.
            if (bClient ? m_Model.OnAllClient(bChecked) : m_Model.OnAllUnit(bChecked))
                for (QCheckBox* b : singles) b->setChecked(true);
        });
        return group;
    };
    auto* groups = new QHBoxLayout;
    groups->addWidget(makeGroup(4, 1184,
                                {{1180, CLIENT_PERM_PRINT},
                                 {1182, CLIENT_PERM_PLAYFILE},
                                 {1183, CLIENT_PERM_HDD},
                                 {1185, CLIENT_PERM_DOWNLOAD}},
                                true));
    groups->addWidget(makeGroup(5, 1186, {{1187, UNIT_PERM_PTZ}, {1191, UNIT_PERM_LOGVIEW}, {1194, UNIT_PERM_SETUP}},
                                false));

    auto* buttons = new QDialogButtonBox(this);
    m_pOk = buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CAddUserDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    m_pAdminPassword->setFocus();
}

CAddUserDlg::~CAddUserDlg() = default;

void CAddUserDlg::OnOK() {
    // A refusal leaves the dialog open with the typed texts in place for another try.
    if (m_Model.OnOK(m_pAdminPassword->text().toStdString(), m_pUserName->text().toStdString(),
                     m_pPassword->text().toStdString(), m_pConfirm->text().toStdString()))
        accept();
}

void CAddUserDlg::done(int result) {
    // The typed passwords do not outlive the dialog's run.
    m_pAdminPassword->clear();
    m_pPassword->clear();
    m_pConfirm->clear();
    CDialogBase::done(result);
}

/*
 * Asks for the current password and the new one twice, and leaves the checking and the change to
 * m_Model. The account is fixed when the dialog is built and is shown as a label, so it cannot be
 * edited. OK closes the dialog only when the model accepts the three texts; done clears them
 * whichever way it closes.
 */
#include "addressbook/ui/ChangePasswordDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* MakePasswordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(64);
    return e;
}
}  // namespace

CChangePasswordDlg::CChangePasswordDlg(CAddressBook& book, const std::string& userName, QWidget* parent)
    : CDialogBase(IDD, parent), m_Prompts(this), m_Model(book, m_Prompts, userName) {
    m_pUserName = new QLabel(this);
    m_pUserName->setObjectName("userName1186");
    // Without this, QLabel would guess the format, and a name that looks like HTML could be drawn
    // as rich text.
    m_pUserName->setTextFormat(Qt::PlainText);
    m_pPassword = MakePasswordEdit(this, "password1102");
    m_pNewPassword = MakePasswordEdit(this, "newPassword1100");
    m_pConfirm = MakePasswordEdit(this, "confirm1098");
    auto* form = new QFormLayout;
    form->addRow(StaticText(0), m_pUserName);
    form->addRow(StaticText(1), m_pPassword);
    form->addRow(StaticText(2), m_pNewPassword);
    form->addRow(StaticText(3), m_pConfirm);

    auto* buttons = new QDialogButtonBox(this);
    m_pOk = buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    // Enter presses OK; its click goes to OnOK, not straight to accept, so the model can refuse.
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CChangePasswordDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(DluX(180));
}

CChangePasswordDlg::~CChangePasswordDlg() = default;

bool CChangePasswordDlg::OnInitDialog() {
    m_pUserName->setText(FromUtf8(m_Model.UserName()));
    m_pPassword->setFocus();
    return true;
}

void CChangePasswordDlg::OnOK() {
    if (m_Model.OnOK(m_pPassword->text().toStdString(), m_pNewPassword->text().toStdString(),
                     m_pConfirm->text().toStdString()))
        accept();
}

void CChangePasswordDlg::done(int result) {
    // Cleared before the base class finishes the dialog, so a caller that looks at the edits after
    // exec finds them empty.
    m_pPassword->clear();
    m_pNewPassword->clear();
    m_pConfirm->clear();
    CDialogBase::done(result);
}

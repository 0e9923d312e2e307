/*
 * Collects a name and password and tries them against the account book until one try succeeds or
 * the operator cancels. Each edit is mirrored in a string member through textChanged, and OnOK
 * reads those members rather than the edits. Only a successful Login closes the dialog as
 * accepted.
 */
#include "addressbook/ui/LoginDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "addressbook/AddressBook.h"

CLoginDlg::CLoginDlg(CAddressBook& owner, QWidget* parent) : CDialogBase(IDD, parent), m_Owner(owner) {
    m_pUserNameEdit = new QLineEdit(this);
    m_pUserNameEdit->setObjectName("userName");
    m_pPasswordEdit = new QLineEdit(this);
    m_pPasswordEdit->setObjectName("password");
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(StaticText(0), m_pUserNameEdit);
    form->addRow(StaticText(1), m_pPasswordEdit);

    auto* buttons = new QDialogButtonBox(this);
    m_pOkButton = buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole);
    m_pCancelButton = buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    m_pOkButton->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // textChanged also fires for setText, so the mirrors follow text set by code too, and emptying
    // the edits after a refusal empties them as well.
    connect(m_pUserNameEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_strUserName = t; });
    connect(m_pPasswordEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_strPassword = t; });
    connect(m_pOkButton, &QPushButton::clicked, this, &CLoginDlg::OnOK);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_pUserNameEdit->setFocus();
}

void CLoginDlg::OnOK() {
    // toStdString gives UTF-8, so names outside ASCII reach Login in that encoding.
    const std::string name = m_strUserName.toStdString();
    const std::string password = m_strPassword.toStdString();
    if (m_Owner.Login(name, password)) {
        accept();
        return;
    }
    // The log-in has shown why; start again with empty fields.
    m_pUserNameEdit->setText("");
    m_pPasswordEdit->setText("");
    m_pUserNameEdit->setFocus();
}

/*
 * Builds a small log-in form and copies its two edits into m_strUserId and m_strPassword at every
 * change, so the caller can read them once the dialog has closed. Cancel leaves the strings as
 * typed, so the result of ShowForAddress has to be checked before they are used.
 */
#include "addressbook/ui/UnitLoginDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


CUnitLoginDlg::CUnitLoginDlg() : CDialogBase(IDD, nullptr) {
    m_pAddressLabel = new QLabel(this);
    m_pAddressLabel->setObjectName("address");
    // By default a QLabel guesses the format and would render an address that looks like HTML as
    // rich text.
    m_pAddressLabel->setTextFormat(Qt::PlainText);
    m_pUserIdEdit = new QLineEdit(this);
    m_pUserIdEdit->setObjectName("userId");
    m_pUserIdEdit->setMaxLength(TEXT_LIMIT);
    m_pPasswordEdit = new QLineEdit(this);
    m_pPasswordEdit->setObjectName("password");
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pPasswordEdit->setMaxLength(TEXT_LIMIT);

    auto* form = new QFormLayout;
    form->addRow(StaticText(1), m_pAddressLabel);
    form->addRow(StaticText(2), m_pUserIdEdit);
    form->addRow(StaticText(3), m_pPasswordEdit);

    auto* buttons = new QDialogButtonBox(this);
    m_pOkButton = buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    m_pOkButton->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(StaticText(0), this));
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_pUserIdEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_strUserId = t; });
    connect(m_pPasswordEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_strPassword = t; });
    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Blocks in exec() until a button ends the dialog. The edits are not cleared, so a second call on
// the same object starts with the texts of the first.
int CUnitLoginDlg::ShowForAddress(const QString& address) {
    m_strAddress = address;
    m_pAddressLabel->setText(address);
    m_pUserIdEdit->setFocus();
    return exec();
}

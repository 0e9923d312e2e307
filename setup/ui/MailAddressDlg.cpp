/*
 * Lets the user enter a name and an address, with both strings kept in public members. The caller
 * sets them before running the dialog, the init step copies them into the edits, and each text
 * change writes them back, so they also follow edits that are later cancelled. The caller must
 * therefore use them only after acceptance.
 */
#include "setup/ui/MailAddressDlg.h"

#include <QLabel>
#include <QPushButton>

CMailAddressDlg::CMailAddressDlg(QWidget* parent) : CDialogBase(IDD, parent) {
    setWindowTitle(CaptionText());
    resize(DluX(230), DluY(74));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName("edit1412");
    m_pName->setGeometry(DluRect(72, 10, 100, 12));
    m_pName->setMaxLength(8);
    m_pAddress = new QLineEdit(this);
    m_pAddress->setObjectName("edit1413");
    m_pAddress->setGeometry(DluRect(72, 28, 150, 12));
    m_pAddress->setMaxLength(128);
    auto* nameLabel = new QLabel(StaticText(0), this);
    nameLabel->setGeometry(DluRect(8, 12, 62, 10));
    nameLabel->setBuddy(m_pName);
    auto* addressLabel = new QLabel(StaticText(1), this);
    addressLabel->setGeometry(DluRect(8, 30, 62, 10));
    addressLabel->setBuddy(m_pAddress);
    auto* ok = new QPushButton(ControlText(1), this);
    ok->setObjectName("button1");
    ok->setDefault(true);
    ok->setGeometry(DluRect(72, 52, 70, 14));
    auto* cancel = new QPushButton(ControlText(2), this);
    cancel->setObjectName("button2");
    cancel->setGeometry(DluRect(152, 52, 70, 14));
    connect(ok, &QPushButton::clicked, this, &CMailAddressDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pName, &QLineEdit::textChanged, this, [this](const QString& t) { m_strName = t.toStdString(); });
    connect(m_pAddress, &QLineEdit::textChanged, this, [this](const QString& t) { m_strAddress = t.toStdString(); });
}

bool CMailAddressDlg::OnInitDialog() {
    // Setting a text fires textChanged, which overwrites the member, so the fill works from
    // copies. A name of ten characters is cut to eight in the edit, and the member follows.
    const std::string name = m_strName, address = m_strAddress;
    m_pName->setText(FromUtf8(name));
    m_pAddress->setText(FromUtf8(address));
    m_pName->setFocus();
    return true;
}

void CMailAddressDlg::OnOK() {
    // An empty field gets the focus and the dialog stays open; the name is checked before the
    // address.
    if (m_strName.empty()) return m_pName->setFocus();
    if (m_strAddress.empty()) return m_pAddress->setFocus();
    accept();
}

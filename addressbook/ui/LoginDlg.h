#pragma once
// "Login": asks for an operator's name and password and hands them to the
// account log-in, which makes every effect of a successful log-in while the
// dialog is still open. A refused try empties both fields for another one.
#include <QString>

#include "uikit/DialogBase.h"

class CAddressBook;
class QLineEdit;
class QPushButton;

class CLoginDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 134;

    CLoginDlg(CAddressBook& owner, QWidget* parent = nullptr);

    QLineEdit* UserNameEdit() const { return m_pUserNameEdit; }
    QLineEdit* PasswordEdit() const { return m_pPasswordEdit; }
    QPushButton* OkButton() const { return m_pOkButton; }
    QPushButton* CancelButton() const { return m_pCancelButton; }

    QString m_strUserName;
    QString m_strPassword;

private slots:
    void OnOK();

private:
    CAddressBook& m_Owner;
    QLineEdit* m_pUserNameEdit;
    QLineEdit* m_pPasswordEdit;
    QPushButton* m_pOkButton;
    QPushButton* m_pCancelButton;
};

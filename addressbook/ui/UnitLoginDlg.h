#pragma once
// "DVR Unit Login": collects the user ID and password a unit expects, for the
// caller to retry the unit's log-in with. It checks nothing itself.
#include "uikit/DialogBase.h"
#include <QString>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class CUnitLoginDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 141;

    CUnitLoginDlg();

    // Shows the dialog modally for the unit at address; QDialog::Accepted when
    // the operator confirmed (empty texts included).
    int ShowForAddress(const QString& address);

    std::string UserId() const { return m_strUserId.toStdString(); }
    std::string Password() const { return m_strPassword.toStdString(); }

    QLineEdit* UserIdEdit() const { return m_pUserIdEdit; }
    QLineEdit* PasswordEdit() const { return m_pPasswordEdit; }
    QLabel* AddressLabel() const { return m_pAddressLabel; }
    QPushButton* OkButton() const { return m_pOkButton; }

    static constexpr int TEXT_LIMIT = 8;

    QString m_strAddress;
    QString m_strUserId;
    QString m_strPassword;

private:
    QLineEdit* m_pPasswordEdit;
    QLineEdit* m_pUserIdEdit;
    QLabel* m_pAddressLabel;
    QPushButton* m_pOkButton;
};

#pragma once
// "Add User": a new operator account with its permissions. The typed
// passwords live only in their edits and are cleared when the dialog closes.
#include <map>

#include "addressbook/AddUserModel.h"
#include "addressbook/ui/MessageBoxPrompts.h"
#include "uikit/DialogBase.h"

class CAddressBook;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CAddUserDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 431;

    CAddUserDlg(CAddressBook& book, QWidget* parent = nullptr);
    ~CAddUserDlg() override;

    CAddUserModel& Model() { return m_Model; }
    QLineEdit* AdminPasswordEdit() const { return m_pAdminPassword; }
    QLineEdit* UserNameEdit() const { return m_pUserName; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QLineEdit* ConfirmEdit() const { return m_pConfirm; }
    QCheckBox* Box(int id) const { return m_Boxes.at(id); }
    QPushButton* OkButton() const { return m_pOk; }

    void done(int result) override;

private slots:
    void OnOK();

private:
    CMessageBoxPrompts m_Prompts;
    CAddUserModel m_Model;
    QLineEdit* m_pAdminPassword;
    QLineEdit* m_pUserName;
    QLineEdit* m_pPassword;
    QLineEdit* m_pConfirm;
    std::map<int, QCheckBox*> m_Boxes;
    QPushButton* m_pOk;
};

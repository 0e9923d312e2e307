/*
 * Declares a dialog that pairs its widgets with a model deciding whether the new password is
 * taken. OnInitDialog fills in the name, OnOK hands the texts to the model, and done empties the
 * password edits.
 */
#pragma once
// "Change Password": the logged-in operator's new password, after his
// current one. The typed passwords are cleared when the dialog closes.
#include <string>

#include "addressbook/ChangePasswordModel.h"
#include "addressbook/ui/MessageBoxPrompts.h"
#include "uikit/DialogBase.h"

class CAddressBook;
class QLabel;
class QLineEdit;
class QPushButton;

class CChangePasswordDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 436;

    CChangePasswordDlg(CAddressBook& book, const std::string& userName, QWidget* parent = nullptr);
    ~CChangePasswordDlg() override;

    QLabel* UserNameLabel() const { return m_pUserName; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QLineEdit* NewPasswordEdit() const { return m_pNewPassword; }
    QLineEdit* ConfirmEdit() const { return m_pConfirm; }
    QPushButton* OkButton() const { return m_pOk; }

    void done(int result) override;

protected:
    bool OnInitDialog() override;

private slots:
    void OnOK();

private:
    // Must stay ahead of m_Model: members are built in this order, and the model's constructor is
    // given the prompts.
    CMessageBoxPrompts m_Prompts;
    CChangePasswordModel m_Model;
    // The widgets are created under the dialog or its button box, so Qt deletes them.
    QLabel* m_pUserName;
    QLineEdit* m_pPassword;
    QLineEdit* m_pNewPassword;
    QLineEdit* m_pConfirm;
    QPushButton* m_pOk;
};

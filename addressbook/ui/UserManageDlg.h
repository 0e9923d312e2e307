#pragma once
// "User Management": each user's permission bits as check boxes, and Delete
// User (after a confirmation). The administrator account is never listed.
#include "addressbook/UserManageModel.h"
#include "addressbook/ui/MessageBoxPrompts.h"
#include "uikit/DialogBase.h"

class CAddressBook;
class QPushButton;
class QTreeWidget;

class CUserManageDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 282;

    CUserManageDlg(CAddressBook& book, QWidget* parent = nullptr);
    ~CUserManageDlg() override;

    QTreeWidget* UserList() const { return m_pList; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* CloseButton() const { return m_pClose; }

protected:
    bool OnInitDialog() override;

private:
    void FillList();
    void OnDeleteUser();

    CMessageBoxPrompts m_Prompts;
    CUserManageModel m_Model;
    QTreeWidget* m_pList;
    QPushButton* m_pDelete;
    QPushButton* m_pClose;
    bool m_bFilling = false;
};

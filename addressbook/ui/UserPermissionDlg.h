#pragma once
// "User Permission": the sites with their units in a tree and the users in a
// check list; a user's box is his permission for the site selected. OK
// stores the working table; Cancel leaves the settings alone.
#include "addressbook/UserPermissionModel.h"
#include "uikit/DialogBase.h"

class CAddressBook;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CUserPermissionDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 410;
    // Item data of the tree: the node's kind and its site index.
    static constexpr int kKindRole = Qt::UserRole;
    static constexpr int kSiteRole = Qt::UserRole + 1;

    CUserPermissionDlg(CAddressBook& book, QWidget* parent = nullptr);
    ~CUserPermissionDlg() override;

    CUserPermissionModel& Model() { return m_Model; }
    QTreeWidget* SiteTree() const { return m_pTree; }
    QTreeWidget* UserList() const { return m_pUsers; }
    QPushButton* OkButton() const { return m_pOk; }
    // OK: the working table to the settings.
    void SavePermissions() { m_Model.SavePermissions(); }

protected:
    bool OnInitDialog() override;

private:
    void FillSiteTree();
    void ShowSiteUsers();
    void OnSelChangedSiteTree();

    CUserPermissionModel m_Model;
    QTreeWidget* m_pTree;
    QTreeWidget* m_pUsers;
    QPushButton* m_pOk;
    bool m_bFilling = false;
};

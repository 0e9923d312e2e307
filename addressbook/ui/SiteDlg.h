/*
 * Declares a dialog that is the view for its own model. Operator input goes to m_pModel, and the
 * model changes what is shown through the ISiteDlgView overrides, so the two depend on each other.
 * The accessors hand out the widgets and the model without passing ownership.
 */
#pragma once
// "Site": the administrator's editor of the address book's sites, the units
// each links and which users may use it. The decisions are CSiteDlgModel's.
#include <memory>

#include "addressbook/SiteDlgModel.h"
#include "addressbook/ui/MessageBoxPrompts.h"
#include "addressbook/ui/RecordNavButtons.h"
#include "uikit/DialogBase.h"

class CAddressBook;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CSiteDlg : public CDialogBase, public ISiteDlgView {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 432;

    CSiteDlg(CAddressBook& book, QWidget* parent = nullptr, int startIndex = 0);
    ~CSiteDlg() override;

    CSiteDlgModel& Model() { return *m_pModel; }
    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* NotesEdit() const { return m_pNotes; }
    QTreeWidget* AvailableList() const { return m_pAvailable; }
    QTreeWidget* SelectedList() const { return m_pSelected; }
    QTreeWidget* UserList() const { return m_pUsers; }
    QPushButton* AddButton() const { return m_pAdd; }
    const RecordNavButtons& Nav() const { return m_Nav; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* UpdateButton() const { return m_pUpdate; }

    // ISiteDlgView
    void ShowNameNotes(const std::string& name, const std::string& notes) override;
    void ShowSelectedUnits(const std::vector<SiteUnitRow>& rows) override;
    void ShowUserChecks(const std::vector<bool>& checks) override;
    void ShowRecordNumber(int number) override;
    void ShowTotal(int total) override;
    void EnablePrev(bool bEnable) override;
    void EnableNextNew(bool bEnable) override;

protected:
    bool OnInitDialog() override;
    // Installed on the two unit lists, where it turns Enter into add or remove.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddSelectedUnits();
    void RemoveSelectedUnits();
    void OnUpdate();

    // Declared before m_pModel so that it is built first and destroyed last: the model is created
    // with a reference to it.
    CMessageBoxPrompts m_Prompts;
    std::unique_ptr<CSiteDlgModel> m_pModel;
    // Children of the dialog, deleted by Qt.
    QLineEdit* m_pName;
    QLineEdit* m_pNotes;
    QTreeWidget* m_pAvailable;
    QTreeWidget* m_pSelected;
    QTreeWidget* m_pUsers;
    QPushButton* m_pAdd;
    RecordNavButtons m_Nav;
    QPushButton* m_pDelete;
    QPushButton* m_pUpdate;
    // True while code sets the user ticks, so that itemChanged is not taken for a click by the
    // operator.
    bool m_bFillingUsers = false;
};

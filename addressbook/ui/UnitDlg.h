/*
 * Declares a window that is both a dialog and the view its model calls back through. The model is
 * private to the window and shares its lifetime, and the accessors hand out the live widgets, so
 * changing one through them has the same effect as input that raises the same signal.
 */
#pragma once
// "Unit": the administrator's editor of the address book's units, one record
// at a time. The decisions are CUnitDlgModel's; this window shows and reports.
#include <map>
#include <memory>

#include "addressbook/UnitDlgModel.h"
#include "addressbook/ui/MessageBoxPrompts.h"
#include "addressbook/ui/RecordNavButtons.h"
#include "uikit/DialogBase.h"

class CAddressBook;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CUnitDlg : public CDialogBase, public IUnitDlgView {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 133;

    CUnitDlg(CAddressBook& book, QWidget* parent = nullptr, int startIndex = 0);
    ~CUnitDlg() override;

    CUnitDlgModel& Model() { return *m_pModel; }
    // at() throws std::out_of_range for a field without an edit, where operator[] would insert a
    // null pointer.
    QLineEdit* Edit(UnitField field) const { return m_Edits.at(field); }
    QSpinBox* PortSpin() const { return m_pPort; }
    QCheckBox* OptionBox(UnitOption option) const { return m_Options.at(option); }
    const RecordNavButtons& Nav() const { return m_Nav; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* UpdateButton() const { return m_pUpdate; }

    // IUnitDlgView
    void ShowRecord(const UnitInfo& rec) override;
    void ShowRecordNumber(int number) override;
    void ShowTotal(int total) override;
    void EnablePrev(bool bEnable) override;
    void EnableNextNew(bool bEnable) override;

protected:
    bool OnInitDialog() override;

private slots:
    void OnUpdate();

private:
    QLineEdit* AddEdit(UnitField field, int id);

    // Declared before m_pModel, which is given a reference to it: members are destroyed in reverse
    // order, so the prompts outlive the model.
    CMessageBoxPrompts m_Prompts;
    std::unique_ptr<CUnitDlgModel> m_pModel;
    std::map<UnitField, QLineEdit*> m_Edits;
    std::map<UnitOption, QCheckBox*> m_Options;
    QSpinBox* m_pPort;
    RecordNavButtons m_Nav;
    QPushButton* m_pDelete;
    QPushButton* m_pUpdate;
};

#pragma once
// What the Unit dialog decides: a record navigator over a working copy of the
// address book's units, validation, the commit with its duplicate-address
// check, Delete, and Update, which writes the copy back to the address book
// and the connection tree. The window only shows what it is told and reports
// every change of its controls, programmatic ones included.
#include <cstdint>
#include <string>
#include <vector>

#include "addressbook/UnitInfo.h"

class CAddressBook;
class IEditorPrompts;

enum class UnitField { Desc, Address, UnitId, Password, Phone, Street, City, State, Zip, Country, Notes };
enum class UnitOption { Watch, Connect, Alarm };

class IUnitDlgView {
public:
    virtual ~IUnitDlgView() = default;
    // Fills every control from the record; each control whose content changes
    // reports it back as a change.
    virtual void ShowRecord(const UnitInfo& rec) = 0;
    virtual void ShowRecordNumber(int number) = 0;
    virtual void ShowTotal(int total) = 0;
    virtual void EnablePrev(bool bEnable) = 0;
    virtual void EnableNextNew(bool bEnable) = 0;
};

class CUnitDlgModel {
public:
    CUnitDlgModel(CAddressBook& book, IUnitDlgView& view, IEditorPrompts& prompts, int startIndex = 0);

    void OnInitDialog();
    void OnTextChanged(UnitField field, const std::string& text);
    void OnPortChanged(int port);
    void OnOptionClicked(UnitOption option, bool bChecked);
    void OnFirst();
    void OnPrev();
    void OnNext();
    void OnLast();
    void OnNew();
    void OnDelete();
    // True when the dialog closes with IDOK.
    bool OnUpdate();

    int CurrentIndex() const { return m_nCurrent; }
    const UnitInfo& Record() const { return m_Record; }
    const std::vector<UnitInfo>& Working() const { return m_TampAddressRecArray; }
    bool Modified() const { return m_nModified != 0; }
    // Update closed every event channel.
    bool ChannelsClosed() const { return m_bChannelsClosed; }

private:
    bool IsNewOnScreen() const { return m_nCurrent >= static_cast<int>(m_TampAddressRecArray.size()); }
    void LoadRecord();
    void NewRecord();
    bool ValidateRecord(bool bBackwards);
    bool CommitRecord();
    void Changed(bool bEnableNextNew);
    void StepBack();
    void SaveUnit();

    CAddressBook& m_Book;
    IUnitDlgView& m_View;
    IEditorPrompts& m_Prompts;
    UnitInfo m_Record;
    int m_nCurrent;
    int m_nModified = 0;
    bool m_bListChanged = false;  // a deletion, which no control reports
    bool m_bChannelsClosed = false;
    std::vector<UnitInfo> m_TampAddressRecArray;
};

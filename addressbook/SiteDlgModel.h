#pragma once
// What the Site dialog decides: a record navigator over a working copy of the
// address book's sites, the units each links (at most 8, no duplicates), the
// per-user permission of the site on screen over a working table, and Update,
// which writes the sites back and stores the permission entries the
// administrator changed. A value absent from the settings is a refusal.
#include <cstdint>
#include <string>
#include <vector>

#include "addressbook/Limits.h"
#include "addressbook/SiteInfo.h"

class CAddressBook;
class IEditorPrompts;

struct SiteUnitRow {
    std::string desc;
    std::string address;
    int32_t port = 0;
    bool operator==(const SiteUnitRow&) const = default;
};

class ISiteDlgView {
public:
    virtual ~ISiteDlgView() = default;
    // Fills the name and notes edits; each whose content changes reports it back.
    virtual void ShowNameNotes(const std::string& name, const std::string& notes) = 0;
    virtual void ShowSelectedUnits(const std::vector<SiteUnitRow>& rows) = 0;
    // One check state per user, in the order of the user list.
    virtual void ShowUserChecks(const std::vector<bool>& checks) = 0;
    virtual void ShowRecordNumber(int number) = 0;
    virtual void ShowTotal(int total) = 0;
    virtual void EnablePrev(bool bEnable) = 0;
    virtual void EnableNextNew(bool bEnable) = 0;
};

class CSiteDlgModel {
public:
    CSiteDlgModel(CAddressBook& book, ISiteDlgView& view, IEditorPrompts& prompts, int startIndex = 0);

    void OnInitDialog();
    // The rows of the Available list, one per unit of the address book.
    std::vector<SiteUnitRow> AvailableUnits() const;
    std::vector<std::string> UserNames() const;

    void OnNameChanged(const std::string& text);
    void OnNotesChanged(const std::string& text);
    // Rows selected in the Available list, in order.
    void AddSelectedUnits(const std::vector<int>& rows);
    // Rows selected in the Selected list.
    void RemoveSelectedUnits(const std::vector<int>& rows);
    void OnUserChecked(int user, bool bChecked);
    void OnFirst();
    void OnPrev();
    void OnNext();
    void OnLast();
    void OnNew();
    void OnDelete();
    // True when the dialog closes with IDOK.
    bool OnUpdate();

    int CurrentIndex() const { return m_nCurrent; }
    const SiteInfo& Record() const { return m_Record; }
    const std::vector<SiteInfo>& Working() const { return m_Sites; }
    const std::vector<bool>& UserChecks() const { return m_Checks; }
    int Permission(int site, int user) const { return m_Table[site][user]; }
    bool ChannelsClosed() const { return m_bChannelsClosed; }

private:
    bool IsNewOnScreen() const { return m_nCurrent >= static_cast<int>(m_Sites.size()); }
    void LoadRecord();
    void ClearRecord();
    void LinkUnit(size_t unit);
    void ShowLinks();
    void RefreshUserChecks();
    void StoreUserChecks();
    bool ValidateRecord();
    void CommitRecord();
    void DeleteRecord(bool bConfirm);
    void StepBack();
    void Changed(bool bEnableNextNew);
    void CommitSites();

    CAddressBook& m_Book;
    ISiteDlgView& m_View;
    IEditorPrompts& m_Prompts;
    SiteInfo m_Record;
    int m_nCurrent;
    int m_nModified = 0;
    bool m_bChannelsClosed = false;
    std::vector<SiteInfo> m_Sites;
    // Position in the address book of each working site when the dialog
    // opened, -1 for one added here.
    std::vector<int> m_Origin;
    std::vector<SiteUnitRow> m_Rows;  // the Selected list, parallel to the record's links
    std::vector<bool> m_Checks;
    // Deletions, unit list edits and permission clicks: changes no edit reports.
    bool m_bDirty = false;
    int m_Table[MAX_SITES][MAX_USERS] = {};
    // Entries the administrator set; only these are written.
    bool m_Changed[MAX_SITES][MAX_USERS] = {};
};

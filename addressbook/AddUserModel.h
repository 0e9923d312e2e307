#pragma once
// What the Add User dialog decides: the permission words its boxes build and
// the ordered checks of OK. The typed passwords are handed in at OK and are
// not kept; the account stores only their hash.
#include <cstdint>
#include <string>

class CAddressBook;
class IEditorPrompts;

// Characters of a UTF-8 text, as a person counts them.
size_t TextLength(const std::string& utf8);

// The checks of a name, a password and its confirmation that adding a user and
// changing a password share, in their order; warns and returns false at the first that fails.
bool CheckAccountTexts(IEditorPrompts& prompts, const std::string& name, const std::string& password,
                       const std::string& confirm);

class CAddUserModel {
public:
    CAddUserModel(CAddressBook& book, IEditorPrompts& prompts) : m_Book(book), m_Prompts(prompts) {}

    // A click on a single box toggles its bit.
    void ToggleClientBit(int32_t bit) { m_nClientPermission ^= bit; }
    void ToggleUnitBit(int32_t bit) { m_nUnitPermission ^= bit; }
    // "All of ..." left checked: every bit; left unchecked: nothing changes.
    // True when the window checks the single boxes.
    bool OnAllClient(bool bChecked);
    bool OnAllUnit(bool bChecked);

    // True when the user was added and the dialog closes.
    bool OnOK(const std::string& adminPassword, const std::string& name, const std::string& password,
              const std::string& confirm);

    int32_t ClientPermission() const { return m_nClientPermission; }
    int32_t UnitPermission() const { return m_nUnitPermission; }

private:
    CAddressBook& m_Book;
    IEditorPrompts& m_Prompts;
    int32_t m_nClientPermission = 0;
    int32_t m_nUnitPermission = 0;
};

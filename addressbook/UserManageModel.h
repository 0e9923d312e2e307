#pragma once
// What the User Management dialog decides: the permission bits of each user
// (the administrator is never listed) and the deletion of a user with his
// permission column, after a confirmation. Only the administrator edits.
#include <cstdint>
#include <string>
#include <vector>

class CAddressBook;
class IEditorPrompts;

class CUserManageModel {
public:
    // The bit of each check column 1..7 (column 0 is the name).
    struct Column {
        bool bClient;
        int32_t bit;
    };
    static const Column kColumns[7];

    CUserManageModel(CAddressBook& book, IEditorPrompts& prompts) : m_Book(book), m_Prompts(prompts) {}

    bool CanEdit() const;
    int RowCount() const;
    std::string Name(int row) const;
    bool IsChecked(int row, int column) const;
    // A click on a check cell toggles that bit; false when nothing changed.
    bool OnClick(int row, int column);
    // True when the user was deleted (the list is then filled again).
    bool OnDeleteUser(int row);

private:
    CAddressBook& m_Book;
    IEditorPrompts& m_Prompts;
};

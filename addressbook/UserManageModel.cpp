/*
 * Shows and edits the users' permission bits directly in the address book's user array. The model
 * keeps no copy, so a toggle is in the book at once; a row is the index into that array and a
 * column picks the bit through kColumns.
 */
#include "addressbook/UserManageModel.h"

#include "addressbook/AddressBook.h"
#include "addressbook/EditorPrompts.h"
#include "platform/StringIds.h"

const CUserManageModel::Column CUserManageModel::kColumns[7] = {
    {true, CLIENT_PERM_PRINT}, {true, CLIENT_PERM_PLAYFILE}, {true, CLIENT_PERM_HDD},  {true, CLIENT_PERM_DOWNLOAD},
    {false, UNIT_PERM_PTZ},    {false, UNIT_PERM_LOGVIEW},   {false, UNIT_PERM_SETUP},
};

bool CUserManageModel::CanEdit() const {
    return m_Book.CanAdminister();
}

int CUserManageModel::RowCount() const {
    return static_cast<int>(m_Book.m_UserRecArray.size());
}

std::string CUserManageModel::Name(int row) const {
    return row >= 0 && row < RowCount() ? m_Book.m_UserRecArray[static_cast<size_t>(row)].name : std::string();
}

bool CUserManageModel::IsChecked(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 1 || column > 7) return false;
    const UserRec& u = m_Book.m_UserRecArray[static_cast<size_t>(row)];
    // Check columns start at 1 and the array at 0: column 5 takes kColumns[4], the PTZ bit of
    // unitPermission.
    const Column& c = kColumns[column - 1];
    return ((c.bClient ? u.clientPermission : u.unitPermission) & c.bit) != 0;
}

bool CUserManageModel::OnClick(int row, int column) {
    if (!CanEdit() || row < 0 || row >= RowCount() || column < 1 || column > 7) return false;
    UserRec& u = m_Book.m_UserRecArray[static_cast<size_t>(row)];
    const Column& c = kColumns[column - 1];
    (c.bClient ? u.clientPermission : u.unitPermission) ^= c.bit;
    return true;
}

bool CUserManageModel::OnDeleteUser(int row) {
    // Rights and row are checked before the question, so a refused call does not prompt.
    if (!CanEdit() || row < 0 || row >= RowCount()) return false;
    if (!m_Prompts.AskYesNo(IDS_DELETE_RECORD_QUESTION)) return false;
    return m_Book.DeleteUser(row);
}

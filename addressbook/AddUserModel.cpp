/*
 * Collects permission bits from box clicks and turns them, with the typed texts, into a new
 * account. CheckAccountTexts looks at the texts alone; OnOK adds the checks that need the address
 * book and then calls AddUser. The first check that fails gives its warning and ends the attempt,
 * so the order of the checks decides which message appears.
 */
#include "addressbook/AddUserModel.h"

#include "addressbook/AddressBook.h"
#include "addressbook/EditorPrompts.h"
#include "addressbook/UserName.h"
#include "platform/StringIds.h"

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, where C3 counts
// and A9 does not, giving 1.
size_t TextLength(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool CheckAccountTexts(IEditorPrompts& prompts, const std::string& name, const std::string& password,
                       const std::string& confirm) {
    const size_t nameLen = TextLength(name), passLen = TextLength(password);
    if (nameLen < MIN_ACCOUNT_TEXT) {
        prompts.Warn(IDS_USER_NAME_TOO_SHORT);
        return false;
    }
    if (nameLen > MAX_ACCOUNT_TEXT) {
        prompts.Warn(IDS_USER_NAME_TOO_LONG);
        return false;
    }
    if (passLen < MIN_ACCOUNT_TEXT) {
        prompts.Warn(IDS_PASSWORD_TOO_SHORT);
        return false;
    }
    if (passLen > MAX_ACCOUNT_TEXT) {
        prompts.Warn(IDS_PASSWORD_TOO_LONG);
        return false;
    }
    if (password != confirm) {
        prompts.Warn(IDS_PASSWORDS_DO_NOT_MATCH);
        return false;
    }
    return true;
}

bool CAddUserModel::OnAllClient(bool bChecked) {
    // -1 has every bit set, so a later ToggleClientBit clears just its own bit.
    if (bChecked) m_nClientPermission = -1;
    return bChecked;
}

bool CAddUserModel::OnAllUnit(bool bChecked) {
    if (bChecked) m_nUnitPermission = -1;
    return bChecked;
}

bool CAddUserModel::OnOK(const std::string& adminPassword, const std::string& name, const std::string& password,
                         const std::string& confirm) {
    // The permission table has a column for 100 users only.
    if (m_Book.m_UserRecArray.size() >= static_cast<size_t>(MAX_USERS)) {
        m_Prompts.Warn(IDS_USERS_LIMIT, {std::to_string(MAX_USERS)});
        return false;
    }
    if (!CheckAccountTexts(m_Prompts, name, password, confirm)) return false;
    if (!m_Book.CheckAdminPassword(adminPassword)) {
        m_Prompts.Warn(IDS_WRONG_ADMIN_INFORMATION);
        return false;
    }
    // The administrator's own name, and names that cannot name the user's files.
    if (name == "admin" || name == m_Book.m_strAdminName || m_Book.FindUser(name) || !IsSafeUserName(name)) {
        m_Prompts.Warn(IDS_USER_NAME_NOT_AVAILABLE, {name});
        return false;
    }
    // The list size and the name are already checked, so a failure here means that no password
    // hash could be made.
    if (!m_Book.AddUser({name, password, m_nClientPermission, m_nUnitPermission})) {
        m_Prompts.Warn(IDS_USER_NOT_ADDED);
        return false;
    }
    return true;
}

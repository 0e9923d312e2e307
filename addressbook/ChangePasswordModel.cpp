/*
 * Changes one operator's password in a fixed order: the new texts are checked, then the current
 * password, and only then is the new one set.
 */
#include "addressbook/ChangePasswordModel.h"

#include "addressbook/AddUserModel.h"
#include "addressbook/AddressBook.h"
#include "addressbook/EditorPrompts.h"
#include "addressbook/PasswordHash.h"
#include "platform/StringIds.h"

bool CChangePasswordModel::OnOK(const std::string& current, const std::string& newPassword,
                                const std::string& confirm) {
    if (!CheckAccountTexts(m_Prompts, m_strUserName, newPassword, confirm)) return false;
    if (!m_Book.CheckCredentials(m_strUserName, current)) {
        m_Prompts.Warn(IDS_WRONG_USER_OR_PASSWORD);
        return false;
    }
    // SetPassword tells when hashing failed; the dialog then stays open.
    m_Book.SetPassword(m_strUserName, newPassword);
    // Success is judged by checking the new password against the book, since SetPassword's result
    // isn't used here.
    return m_Book.CheckCredentials(m_strUserName, newPassword) != 0;
}

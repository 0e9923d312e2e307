#include "addressbook/ChangePasswordModel.h"

#include "addressbook/AddUserModel.h"
#include "addressbook/AddressBook.h"
#include "addressbook/EditorPrompts.h"
#include "addressbook/PasswordHash.h"
#include "platform/StringIds.h"

bool CChangePasswordModel::OnOK(const std::string& current, const std::string& newPassword,
                                const std::string& confirm) {
    const size_t nameLen = TextLength(m_strUserName), passLen = TextLength(newPassword);
    if (nameLen < MIN_ACCOUNT_TEXT) {
        m_Prompts.Warn(IDS_USER_NAME_TOO_SHORT);
        return false;
    }
    if (nameLen > MAX_ACCOUNT_TEXT) {
        m_Prompts.Warn(IDS_USER_NAME_TOO_LONG);
        return false;
    }
    if (passLen < MIN_ACCOUNT_TEXT) {
        m_Prompts.Warn(IDS_PASSWORD_TOO_SHORT);
        return false;
    }
    if (passLen > MAX_ACCOUNT_TEXT) {
        m_Prompts.Warn(IDS_PASSWORD_TOO_LONG);
        return false;
    }
    if (newPassword != confirm) {
        m_Prompts.Warn(IDS_PASSWORDS_DO_NOT_MATCH);
        return false;
    }
    if (!m_Book.CheckCredentials(m_strUserName, current)) {
        m_Prompts.Warn(IDS_WRONG_USER_OR_PASSWORD);
        return false;
    }
    // SetPassword tells when hashing failed; the dialog then stays open.
    m_Book.SetPassword(m_strUserName, newPassword);
    return m_Book.CheckCredentials(m_strUserName, newPassword) != 0;
}

#pragma once
// What the Change Password dialog decides: the ordered checks of OK for the
// logged-in operator (the administrator included). Typed passwords are
// handed in at OK and are not kept.
#include <string>

class CAddressBook;
class IEditorPrompts;

class CChangePasswordModel {
public:
    CChangePasswordModel(CAddressBook& book, IEditorPrompts& prompts, std::string userName)
        : m_Book(book), m_Prompts(prompts), m_strUserName(std::move(userName)) {}

    const std::string& UserName() const { return m_strUserName; }
    // True when the password was changed and the dialog closes.
    bool OnOK(const std::string& current, const std::string& newPassword, const std::string& confirm);

private:
    CAddressBook& m_Book;
    IEditorPrompts& m_Prompts;
    std::string m_strUserName;
};

/*
 * Builds the text from a string id and its arguments and shows it in a message box over the owner
 * window.
 */
#include "addressbook/ui/MessageBoxPrompts.h"

#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

void CMessageBoxPrompts::Warn(uint32_t id, const std::vector<std::string>& args) {
    ShowMessageBox(m_pOwner, FromUtf8(LoadFormatted(id, args)), MessageIcon::Exclamation);
}

bool CMessageBoxPrompts::AskYesNo(uint32_t id, const std::vector<std::string>& args) {
    // Any result other than IDYES counts as no.
    return ShowMessageBox(m_pOwner, FromUtf8(LoadFormatted(id, args)), MessageIcon::Question, MessageButtons::YesNo) ==
           IDYES;
}

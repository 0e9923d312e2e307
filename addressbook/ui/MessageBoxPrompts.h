#pragma once
// The editors' warnings and questions as the program's message boxes.
#include "addressbook/EditorPrompts.h"

class QWidget;

class CMessageBoxPrompts : public IEditorPrompts {
public:
    explicit CMessageBoxPrompts(QWidget* owner) : m_pOwner(owner) {}
    void Warn(uint32_t id, const std::vector<std::string>& args = {}) override;
    bool AskYesNo(uint32_t id, const std::vector<std::string>& args = {}) override;

private:
    QWidget* m_pOwner;
};

#pragma once
// The message boxes of the address-book and account editors: a warning
// (exclamation icon) or a Yes/No question (question icon), by string id with
// the values for its placeholders. The windows show them; tests answer them.
#include <cstdint>
#include <string>
#include <vector>

class IEditorPrompts {
public:
    virtual ~IEditorPrompts() = default;
    virtual void Warn(uint32_t id, const std::vector<std::string>& args = {}) = 0;
    // True when answered Yes.
    virtual bool AskYesNo(uint32_t id, const std::vector<std::string>& args = {}) = 0;
};

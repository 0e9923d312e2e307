#pragma once
// Inserting values into a text of the string table. Language texts are data:
// they are never handed to printf. Each "%s" or "%d" takes the next argument
// as plain text, "%%" is one "%", every other character stays as it is. A
// placeholder without an argument becomes empty; arguments left over are
// dropped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string FormatPlainText(std::string_view text, const std::vector<std::string>& args);

// The current language's text of a string id with the arguments inserted.
std::string LoadFormatted(uint32_t id, const std::vector<std::string>& args = {});

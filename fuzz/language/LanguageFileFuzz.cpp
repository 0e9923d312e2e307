// Language files are read from disk: any bytes must parse or be refused cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLanguageFile f;
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (f.Parse(text, &error)) {
        std::string out;
        for (const auto& [id, s] : f.Strings()) f.FindString(id, out);
    }
    CLanguageFile::IsValidLanguageName(text.substr(0, 80));
    return 0;
}

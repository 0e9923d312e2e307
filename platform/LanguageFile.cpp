/*
 * Turns the text of a language file into three maps, for strings, menus and dialogs, and answers
 * lookups from them. Load reads the file under a size limit and hands it to Parse, which checks
 * the encoding of the whole text and then goes line by line; a section line decides which map the
 * entries after it fill. Parsing is all or nothing: the first bad line empties the maps again. A
 * lookup that finds nothing returns false and leaves the output text alone.
 */
#include "platform/LanguageFile.h"

#include <sstream>
#include <vector>

#include "platform/DataFiles.h"

namespace {
constexpr size_t kMaxFileSize = 1u << 20;

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Five digits keep v below 100000, so it cannot overflow before the range test. Leading zeros
// pass: "00007" is 7. The output is written only on success.
bool ParseId(const std::string& s, uint32_t& out) {
    if (s.empty() || s.size() > 5) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > 0xFFFF) return false;
    out = v;
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Number of continuation bytes after the lead byte; cp starts with the lead byte's payload
        // bits.
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82 and ends
            // as 0x20AC.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point that needs n continuation bytes; a lower one is an overlong form. C0
        // AF decodes to 0x2F, below 0x80, and is refused.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Fails on an unknown escape, a backslash at the very end or a control character other than tab;
// the output then holds the part done so far.
bool Unescape(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= in.size()) return false;
        switch (in[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 's':  // a blank that the trimming of the line keeps
                out += ' ';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return false;
        }
    }
    return true;
}
}  // namespace

// The 64 counts bytes, so names in many scripts have room for fewer characters. A leading dot,
// which would make a hidden file, is refused too.
bool CLanguageFile::IsValidLanguageName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    if (name.find("..") != std::string::npos) return false;
    if (name.front() == '.' || name.front() == ' ' || name.back() == ' ') return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return IsValidUtf8(name);
}

bool CLanguageFile::Parse(const std::string& text, std::string* error) {
    m_Strings.clear();
    m_Menus.clear();
    m_Dialogs.clear();
    auto fail = [&](int line, const std::string& why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        m_Strings.clear();
        m_Menus.clear();
        m_Dialogs.clear();
        return false;
    };
    if (text.size() > kMaxFileSize) return fail(0, "file too large");
    size_t start = 0;
    // Left in, the byte order mark would stick to the first line and hide a "[strings]" there.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    if (!IsValidUtf8(text)) return fail(0, "not UTF-8 text");

    enum Kind { None, Strings, Menu, Dialog } kind = None;
    uint32_t sectionId = 0;
    std::istringstream in(text.substr(start));
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = Trim(raw);
        // A '#' further along a line is part of the text.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Past this test the line has both brackets, so size - 2 below cannot wrap.
            if (line.back() != ']') return fail(lineNo, "unclosed section");
            std::string name = Trim(line.substr(1, line.size() - 2));
            if (name == "strings") {
                kind = Strings;
            } else if (name.compare(0, 5, "menu ") == 0 && ParseId(Trim(name.substr(5)), sectionId)) {
                kind = Menu;
            } else if (name.compare(0, 7, "dialog ") == 0 && ParseId(Trim(name.substr(7)), sectionId)) {
                kind = Dialog;
            } else {
                return fail(lineNo, "unknown section");
            }
            continue;
        }
        // Only the first '=' splits the line; the text may contain more.
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(lineNo, "expected key = text");
        std::string key = Trim(line.substr(0, eq));
        std::string value;
        if (!Unescape(Trim(line.substr(eq + 1)), value)) return fail(lineNo, "bad escape or control character");
        int64_t k;
        uint32_t id;
        // Ids are 0 or above and the special keys below, so they cannot collide in one map:
        // "caption" is -1, "popup 0" is -2 and "popup 63" is -65.
        if (ParseId(key, id)) {
            k = id;
        } else if (kind == Dialog && key == "caption") {
            k = CAPTION_KEY;
        } else if (kind == Menu && key.compare(0, 6, "popup ") == 0 && ParseId(Trim(key.substr(6)), id) && id < 64) {
            k = PopupKey(static_cast<int>(id));
        } else {
            return fail(lineNo, "bad key");
        }
        switch (kind) {
            case None:
                return fail(lineNo, "text outside a section");
            case Strings:
                if (k < 0) return fail(lineNo, "bad key");
                m_Strings[static_cast<uint32_t>(k)] = value;
                break;
            case Menu:
                // A section may appear again and adds to the same inner map; a repeated key
                // replaces the earlier text.
                m_Menus[sectionId][k] = value;
                break;
            case Dialog:
                m_Dialogs[sectionId][k] = value;
                break;
        }
    }
    return true;
}

bool CLanguageFile::Load(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    // When reading fails, the texts of an earlier load stay; once Parse runs they are gone, even
    // if it fails.
    if (!ReadWholeFile(path, bytes, kMaxFileSize, error)) return false;
    return Parse(std::string(bytes.begin(), bytes.end()), error);
}

bool CLanguageFile::FindString(uint32_t id, std::string& out) const {
    auto it = m_Strings.find(id);
    if (it == m_Strings.end()) return false;
    out = it->second;
    return true;
}

namespace {
// Uses find at both levels, since operator[] would insert missing entries and cannot be used on a
// const map.
bool FindIn(const std::map<uint32_t, std::map<int64_t, std::string>>& m, uint32_t section, int64_t key,
            std::string& out) {
    auto s = m.find(section);
    if (s == m.end()) return false;
    auto v = s->second.find(key);
    if (v == s->second.end()) return false;
    out = v->second;
    return true;
}
}  // namespace

bool CLanguageFile::FindMenu(uint32_t menu, int64_t key, std::string& out) const {
    return FindIn(m_Menus, menu, key, out);
}

bool CLanguageFile::FindDialog(uint32_t dialog, int64_t key, std::string& out) const {
    return FindIn(m_Dialogs, dialog, key, out);
}

/*
 * Keeps the settings in memory as a map of sections and mirrors them to an INI file. The
 * constructor and Reload fill the map from the file, lookups are answered from the map alone, and
 * a write changes the map and then rewrites the whole file. Names are escaped on the way out and
 * unescaped on the way in, so the map holds plain text. LoadLocked and SaveLocked expect m_csLock
 * to be held already.
 */
#include "platform/Settings.h"

#include <cstdlib>
#include <sstream>

#include "platform/DataFiles.h"

namespace {
// ';' and '#' too: a key written with one of them first would read back as a comment.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == '/' || c == '\\' ||
           c == ';' || c == '#';
}

// Values need less escaping than keys because a line is split at its first '='. The key "a=b"
// becomes "a%3Db", while the value "a=b" stays as it is. '%' is escaped in both, otherwise
// Unescape would turn a literal "%41" into "A".
std::string Escape(const std::string& s, bool key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // With a signed char, UTF-8 bytes from 0x80 up would be negative, pass the c < 0x20 test and
    // index hex out of range.
    for (unsigned char c : s) {
        bool esc = key ? NeedsEscape(c) : (c < 0x20 || c == 0x7F || c == '%');
        if (esc) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A '%' without two hex digits after it, as in "%4" or "%zz", is kept as written.
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}
}  // namespace

CSettingsStore::CSettingsStore(std::string path) : m_strPath(std::move(path)) {
    std::lock_guard<std::mutex> lock(m_csLock);
    LoadLocked();
}

std::string CSettingsStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute path is accepted; a relative one would depend on the working directory.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = JoinPath(home && *home ? home : "/tmp", ".config");
    }
    return JoinPath(JoinPath(base, "Quelt DVR Client"), "quelt-dvr-client.ini");
}

CSettingsStore& CSettingsStore::App() {
    static CSettingsStore s_Store(DefaultPath());
    return s_Store;
}

std::string CSettingsStore::EscapeKey(const std::string& key) { return Escape(key, true); }
std::string CSettingsStore::UnescapeKey(const std::string& key) { return Unescape(key); }

void CSettingsStore::Reload() {
    std::lock_guard<std::mutex> lock(m_csLock);
    LoadLocked();
}

void CSettingsStore::LoadLocked() {
    m_Sections.clear();
    std::vector<uint8_t> bytes;
    // When the read fails the map stays empty, so lookups return their defaults.
    if (!ReadWholeFile(m_strPath, bytes, 4u << 20)) return;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            size_t end = line.find(']');
            // In "[User Set]" the bracket is at end = 9, so the name is the 8 characters after
            // '['. Without a ']' the rest of the line is taken.
            section = Unescape(line.substr(1, end == std::string::npos ? std::string::npos : end - 1));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // A repeated key replaces the earlier value, and a repeated section adds to the same map.
        m_Sections[section][Unescape(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
    }
}

bool CSettingsStore::SaveLocked() {
    std::string text;
    for (const auto& [name, values] : m_Sections) {
        text += "[" + Escape(name, true) + "]\n";
        for (const auto& [key, value] : values) text += Escape(key, true) + "=" + Escape(value, false) + "\n";
        text += "\n";
    }
    size_t slash = m_strPath.find_last_of('/');
    if (slash != std::string::npos) MakeDirectories(m_strPath.substr(0, slash), 0700);
    return WriteFileAtomic(m_strPath, text.data(), text.size());
}

std::string CSettingsStore::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& def) const {
    std::lock_guard<std::mutex> lock(m_csLock);
    auto s = m_Sections.find(section);
    if (s == m_Sections.end()) return def;
    auto v = s->second.find(key);
    return v == s->second.end() ? def : v->second;
}

int CSettingsStore::GetProfileInt(const std::string& section, const std::string& key, int def) const {
    // GetProfileString takes the lock itself; holding it here as well would deadlock, as the mutex
    // is not recursive.
    std::string text = GetProfileString(section, key, "");
    if (text.empty()) return def;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // "12abc" gives 12; text that does not start with a number gives def.
    if (end == text.c_str()) return def;
    return static_cast<int>(v);
}

bool CSettingsStore::HasValue(const std::string& section, const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_csLock);
    auto s = m_Sections.find(section);
    return s != m_Sections.end() && s->second.count(key) != 0;
}

bool CSettingsStore::WriteProfileString(const std::string& section, const std::string& key,
                                        const std::string& value) {
    std::lock_guard<std::mutex> lock(m_csLock);
    m_Sections[section][key] = value;
    // The map keeps the new value even when the save fails.
    return SaveLocked();
}

bool CSettingsStore::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool CSettingsStore::DeleteValue(const std::string& section, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_csLock);
    auto s = m_Sections.find(section);
    // Nothing to remove counts as success and spares a rewrite of the file.
    if (s == m_Sections.end() || s->second.erase(key) == 0) return true;
    return SaveLocked();
}

#pragma once
// Per-user settings store, kept as an INI file in the user's config folder
// (the program's registry area). Sections are "User Set", "User Permission"
// and "Last Connected Site". Keys that come from user data are escaped so that
// no key can open a new section or line.
#include <map>
#include <mutex>
#include <string>

class CSettingsStore {
public:
    // Store kept in the given file; created on the first write.
    explicit CSettingsStore(std::string path);

    // The store of this user: $XDG_CONFIG_HOME (or ~/.config)/Quelt DVR Client/quelt-dvr-client.ini
    static CSettingsStore& App();
    static std::string DefaultPath();

    const std::string& Path() const { return m_strPath; }

    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& def = "") const;
    int GetProfileInt(const std::string& section, const std::string& key, int def) const;
    bool HasValue(const std::string& section, const std::string& key) const;
    bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteProfileInt(const std::string& section, const std::string& key, int value);
    bool DeleteValue(const std::string& section, const std::string& key);

    // Re-reads the file (tests, or after another writer).
    void Reload();

    static std::string EscapeKey(const std::string& key);
    static std::string UnescapeKey(const std::string& key);

private:
    using Section = std::map<std::string, std::string>;
    void LoadLocked();
    bool SaveLocked();

    std::string m_strPath;
    mutable std::mutex m_csLock;
    std::map<std::string, Section> m_Sections;
};

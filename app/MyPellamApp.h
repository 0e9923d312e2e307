#pragma once
// The application object: start-up (one copy per user, the interface
// language, then the main dialog) and the process-wide date order. The
// channel capacity is part of the main dialog's model state.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/LanguageFile.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/StringTable.h"

// The windows start-up needs; the application object itself shows none.
class IStartupUi {
public:
    virtual ~IStartupUi() = default;
    // The Language dialog in start-up mode; true when it ended with OK.
    virtual bool RunLanguageDialog() = 0;
    // The main dialog, until it closes.
    virtual void RunMainDialog() = 0;
};

class CMyPellamApp {
public:
    static constexpr const char* kUserSet = "User Set";
    static constexpr const char* kLanguageValue = "Language";
    static constexpr const char* kBuiltInLanguage = "English";

    // settings: the "User Set" store; languageDir: where the ".lng" files are.
    CMyPellamApp(CSettingsStore& settings, std::string languageDir);

    // The program's one application object (the user's settings store and
    // the installed language files).
    static CMyPellamApp& Instance();

    // 0 year/month/day, 1 month/day/year, 2 day/month/year. No registry write.
    int GetDateType() const { return m_nDateType.load(std::memory_order_relaxed); }
    void SetDateType(int n) { m_nDateType.store(n, std::memory_order_relaxed); }
    // True when the user's locale writes a double-byte language (Korean,
    // Japanese): list columns are made wider for it.
    bool IsDoubleByteCodePage() const;

    CSettingsStore& Settings() { return m_Settings; }
    const std::string& LanguageDirectory() const { return m_strLanguageDir; }

    // Step 2 of start-up: false when another copy of this user runs; this
    // copy must then end at once, showing nothing. Held until the process ends.
    bool ClaimSingleInstance();

    // The rest of start-up: the language, then the main dialog. Returns the
    // process exit code (0 also when the user cancels the language choice).
    int InitInstance(IStartupUi& ui, CStringTable& strings);

    // Picks the interface language into strings, running the Language dialog
    // while none is stored or the stored one cannot be loaded. False when the
    // user cancels the dialog: the program then ends.
    bool ChooseLanguage(IStartupUi& ui, CStringTable& strings);

    enum class LanguageLoad { BuiltIn, Loaded, BadName, Missing, Broken };
    // Loads the named language: "English" is built in; any other name must be
    // a valid file title whose ".lng" file in dir parses.
    static LanguageLoad LoadLanguage(const std::string& name, const std::string& dir, CLanguageFile& out,
                                     std::string* error = nullptr);

    // What the Language dialog offers: "English" and the title of every valid
    // ".lng" file of the language folder, sorted.
    std::vector<std::string> AvailableLanguages() const;

    std::string StoredLanguage() const { return m_Settings.GetProfileString(kUserSet, kLanguageValue, ""); }

private:
    CSettingsStore& m_Settings;
    std::string m_strLanguageDir;
    std::atomic<int> m_nDateType{0};
    CSingleInstanceLock m_InstanceLock;
};

/*
 * Takes the program from launch to the main dialog and finds the interface language on the way.
 * InitInstance calls ChooseLanguage, which tries the stored name through LoadLanguage and falls
 * back to the Language dialog until a name works or the user cancels. The chosen name travels
 * through the settings store, not through return values. AvailableLanguages lists names by the
 * same name check that LoadLanguage applies.
 */
#include "app/MyPellamApp.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>

#include "platform/DataFiles.h"
#include "platform/Trace.h"

// The store is kept by reference and must outlive this object.
CMyPellamApp::CMyPellamApp(CSettingsStore& settings, std::string languageDir)
    : m_Settings(settings), m_strLanguageDir(std::move(languageDir)) {}

CMyPellamApp& CMyPellamApp::Instance() {
    // Built on the first call and kept until the process exits.
    static CMyPellamApp s_App(CSettingsStore::App(), ResourceDirectory());
    return s_App;
}

bool CMyPellamApp::IsDoubleByteCodePage() const {
    // The first variable that is set and not empty decides alone, in the usual locale order. With
    // LC_ALL=C and LANG=ko_KR.UTF-8 the answer is false.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        return s.compare(0, 2, "ko") == 0 || s.compare(0, 2, "ja") == 0;
    }
    return false;
}

bool CMyPellamApp::ClaimSingleInstance() {
    std::string error;
    // The error text is used only for Unavailable; a copy already running is a normal answer.
    switch (m_InstanceLock.Acquire(&error)) {
        case CSingleInstanceLock::Acquired:
            return true;
        case CSingleInstanceLock::AlreadyRunning:
            return false;
        case CSingleInstanceLock::Unavailable:
            // Without a private place for the lock we cannot tell; run.
            TRACE("single-instance lock unavailable: %s\n", error.c_str());
            return true;
    }
    return true;
}

CMyPellamApp::LanguageLoad CMyPellamApp::LoadLanguage(const std::string& name, const std::string& dir,
                                                      CLanguageFile& out, std::string* error) {
    // Cleared first, so out holds no texts from an earlier load when the result is BuiltIn,
    // BadName or Missing.
    out = CLanguageFile();
    if (name == kBuiltInLanguage) return LanguageLoad::BuiltIn;
    // The name is checked before it becomes part of a path.
    if (!CLanguageFile::IsValidLanguageName(name)) {
        if (error) *error = "not a language name";
        return LanguageLoad::BadName;
    }
    std::string path = JoinPath(dir, name + ".lng");
    if (!FileExists(path)) {
        if (error) *error = path + ": no such file";
        return LanguageLoad::Missing;
    }
    if (!out.Load(path, error)) return LanguageLoad::Broken;
    return LanguageLoad::Loaded;
}

std::vector<std::string> CMyPellamApp::AvailableLanguages() const {
    std::vector<std::string> names{kBuiltInLanguage};
    // A folder that cannot be opened leaves just the built-in language.
    if (DIR* d = ::opendir(m_strLanguageDir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string file = e->d_name;
            // The length test drops a file called just ".lng" and keeps size() - 4 from wrapping
            // below zero. The ending is case-sensitive.
            if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".lng") != 0) continue;
            std::string title = file.substr(0, file.size() - 4);
            // An "English.lng" is passed over, so the built-in name appears once.
            if (title == kBuiltInLanguage || !CLanguageFile::IsValidLanguageName(title)) continue;
            if (!FileExists(JoinPath(m_strLanguageDir, file))) continue;
            names.push_back(title);
        }
        ::closedir(d);
    }
    // Byte order, so "English" is not necessarily first: "Deutsch" comes before it.
    std::sort(names.begin(), names.end());
    return names;
}

bool CMyPellamApp::ChooseLanguage(IStartupUi& ui, CStringTable& strings) {
    std::string name = StoredLanguage();
    // Until a language is chosen that can be used; Cancel ends the program
    // instead of asking for ever.
    for (;;) {
        // With no stored name the dialog opens straight away, without a trace line.
        if (!name.empty()) {
            CLanguageFile texts;
            std::string error;
            switch (LoadLanguage(name, m_strLanguageDir, texts, &error)) {
                case LanguageLoad::BuiltIn:
                    strings.UseEnglish();
                    return true;
                case LanguageLoad::Loaded:
                    strings.UseLanguage(name, std::move(texts));
                    return true;
                default:
                    TRACE("language \"%s\" not usable: %s\n", name.c_str(), error.c_str());
                    // Leaves only the switch; control goes on to the dialog below.
                    break;
            }
        }
        if (!ui.RunLanguageDialog()) return false;
        // The dialog must have stored its choice before it returns OK, because the name is read
        // back from the settings. If the old unusable name is still there, the dialog opens again.
        name = StoredLanguage();
    }
}

// RunMainDialog returns only when the main dialog has closed. A cancelled language choice skips
// it.
int CMyPellamApp::InitInstance(IStartupUi& ui, CStringTable& strings) {
    if (!ChooseLanguage(ui, strings)) return 0;
    ui.RunMainDialog();
    return 0;
}

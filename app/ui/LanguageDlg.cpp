/*
 * Offers the available interface languages in a combo box and stores the chosen one in the
 * settings. Each entry shows a display name but carries the file title as its data; the title is
 * what is searched for, compared and written. The constructor fills the list, OnInitDialog selects
 * the stored language, and accept writes a changed choice.
 */
#include "app/ui/LanguageDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MyPellamApp.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

CLanguageDlg::CLanguageDlg(int nMode, CMyPellamApp& app, QWidget* parent)
    : CDialogBase(IDD, parent), m_App(app), m_nMode(nMode), m_pCombo(new QComboBox(this)) {
    m_pCombo->setObjectName(QStringLiteral("combo1456"));
    m_pCombo->setEditable(false);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLanguageDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLanguageDlg::reject);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(ControlText(1455), this);
    label->setBuddy(m_pCombo);
    layout->addWidget(label);
    layout->addWidget(m_pCombo);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    for (const std::string& name : m_App.AvailableLanguages())
        m_pCombo->addItem(LanguageDisplayName(m_App, name), FromUtf8(name));
}

QString CLanguageDlg::LanguageDisplayName(const CMyPellamApp& app, const std::string& title) {
    std::string name;
    // The built-in language takes its name from the built-in table, not from a file.
    if (title == CMyPellamApp::kBuiltInLanguage) {
        CStringTable::BuiltInEnglish().FindString(IDS_LANGUAGE_NAME, name);
    } else {
        CLanguageFile texts;
        // The language file is loaded here only to read its name. If that fails, or the file has
        // no name, the title is shown instead.
        if (CMyPellamApp::LoadLanguage(title, app.LanguageDirectory(), texts, nullptr) == CMyPellamApp::LanguageLoad::Loaded)
            texts.FindString(IDS_LANGUAGE_NAME, name);
    }
    return name.empty() ? FromUtf8(title) : FromUtf8(name);
}

// Compares the entry's data, not its visible text, and the match is case-sensitive.
int CLanguageDlg::FindLanguage(const QString& title) const {
    for (int i = 0; i < m_pCombo->count(); ++i)
        if (m_pCombo->itemData(i).toString() == title) return i;
    return -1;
}

bool CLanguageDlg::OnInitDialog() {
    std::string stored = m_App.StoredLanguage();
    // Nothing stored yet: the first entry is preselected without a message. A stored title that is
    // not in the list gives a message, and the setting itself stays as it is until accept.
    if (stored.empty()) {
        m_pCombo->setCurrentIndex(0);
        return true;
    }
    int found = FindLanguage(FromUtf8(stored));
    if (found >= 0) {
        m_pCombo->setCurrentIndex(found);
    } else {
        ShowMessageBox(this, LoadText(IDS_LANGUAGE_FILE_MISSING), MessageIcon::Exclamation);
        m_pCombo->setCurrentIndex(0);
    }
    return true;
}

void CLanguageDlg::accept() {
    EnsureInitialised();
    if (m_pCombo->currentIndex() >= 0) {
        std::string chosen = m_pCombo->currentData().toString().toStdString();
        // Confirming the stored language again writes nothing and shows no restart message. With
        // nothing stored, confirming the preselected entry counts as a change and is written.
        if (chosen != m_App.StoredLanguage()) {
            m_App.Settings().WriteProfileString(CMyPellamApp::kUserSet, CMyPellamApp::kLanguageValue, chosen);
            if (m_nMode == 0) ShowMessageBox(this, LoadText(IDS_LANGUAGE_RESTART), MessageIcon::Information);
        }
    }
    QDialog::accept();
}

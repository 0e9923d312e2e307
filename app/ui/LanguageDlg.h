#pragma once
// The Language dialog: picks the interface language, stored in "User Set"/
// "Language". Mode 1 at start-up, mode 0 from the Language command (the
// choice then takes effect at the next start).
#include "uikit/DialogBase.h"

class CMyPellamApp;
class QComboBox;

class CLanguageDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 425;
    static constexpr int IDC_LANGUAGE = 1456;

    CLanguageDlg(int nMode, CMyPellamApp& app, QWidget* parent = nullptr);

    // Each entry shows the language's own name; its data is the file title.
    QComboBox* Combo() const { return m_pCombo; }
    // The entry of a file title, -1 when none.
    int FindLanguage(const QString& title) const;
    // The name a language file gives itself (the file title when it gives none).
    static QString LanguageDisplayName(const CMyPellamApp& app, const std::string& title);

public slots:
    void accept() override;

protected:
    bool OnInitDialog() override;

private:

    CMyPellamApp& m_App;
    int m_nMode;
    QComboBox* m_pCombo;
};

#include "app/ui/LanguageDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MyPellamApp.h"
#include "app/ui/MessageBox.h"
#include "app/ui/UiText.h"

CLanguageDlg::CLanguageDlg(int nMode, CMyPellamApp& app, QWidget* parent)
    : QDialog(parent), m_App(app), m_nMode(nMode), m_pCombo(new QComboBox(this)) {
    setWindowTitle(DialogCaption(IDD));
    m_pCombo->setObjectName(QStringLiteral("combo1456"));
    m_pCombo->setEditable(false);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(DialogText(IDD, 1), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(DialogText(IDD, 2), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLanguageDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLanguageDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(DialogText(IDD, 1455), this));
    layout->addWidget(m_pCombo);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    for (const std::string& name : m_App.AvailableLanguages()) m_pCombo->addItem(FromUtf8(name));
}

void CLanguageDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
}

bool CLanguageDlg::OnInitDialog() {
    std::string stored = m_App.StoredLanguage();
    if (stored.empty()) {
        m_pCombo->setCurrentIndex(0);
        return true;
    }
    int found = m_pCombo->findText(FromUtf8(stored), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        m_pCombo->setCurrentIndex(found);
    } else {
        ShowMessageBox(this, LoadText(41599), MessageIcon::Exclamation);
        m_pCombo->setCurrentIndex(0);
    }
    return true;
}

void CLanguageDlg::accept() {
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    if (m_pCombo->currentIndex() >= 0) {
        std::string chosen = m_pCombo->currentText().toStdString();
        if (chosen != m_App.StoredLanguage()) {
            m_App.Settings().WriteProfileString(CMyPellamApp::kUserSet, CMyPellamApp::kLanguageValue, chosen);
            if (m_nMode == 0) ShowMessageBox(this, LoadText(41600), MessageIcon::Information);
        }
    }
    QDialog::accept();
}

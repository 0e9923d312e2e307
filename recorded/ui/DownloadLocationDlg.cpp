/*
 * Combines an existing folder and an optional new folder name into one download folder. OnBrowse
 * sets m_strPath, typing in the second edit updates m_strFolder, and OnOK gives both to
 * ResolveDownloadLocation. Only an Ok outcome fills m_strResult and closes the dialog as accepted.
 */
#include "recorded/ui/DownloadLocationDlg.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/StringIds.h"
#include "recorded/DownloadLocation.h"
#include "uikit/MessageBox.h"

CDownloadLocationDlg::CDownloadLocationDlg(QWidget* parent)
    : CDialogBase(IDD, parent), m_pPath(new QLineEdit(this)), m_pFolder(new QLineEdit(this)) {
    auto* pathLabel = new QLabel(StaticText(0), this);
    pathLabel->setGeometry(DluRect(14, 9, 19, 8));
    pathLabel->setBuddy(m_pPath);
    m_pPath->setObjectName(QStringLiteral("edit1124"));
    // Typed text would never reach m_strPath, so the edit is read-only and the operator changes
    // the path through OnBrowse, which sets both.
    m_pPath->setReadOnly(true);
    m_pPath->setGeometry(DluRect(34, 7, 181, 12));
    auto* browse = new QPushButton(ControlText(IDC_BROWSE), this);
    browse->setObjectName(QStringLiteral("button1123"));
    browse->setGeometry(DluRect(218, 7, 46, 13));
    auto* folderLabel = new QLabel(StaticText(1), this);
    folderLabel->setGeometry(DluRect(9, 21, 24, 8));
    folderLabel->setBuddy(m_pFolder);
    m_pFolder->setObjectName(QStringLiteral("edit1126"));
    m_pFolder->setGeometry(DluRect(34, 20, 181, 12));
    auto* ok = new QPushButton(ControlText(1), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setGeometry(DluRect(117, 36, 48, 13));
    ok->setDefault(true);
    auto* cancel = new QPushButton(ControlText(2), this);
    cancel->setObjectName(QStringLiteral("button2"));
    cancel->setGeometry(DluRect(169, 36, 46, 13));
    setFixedSize(DluX(271), DluY(53));
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_pFolder, &QLineEdit::textChanged, this, [this] { OnChangeFolder(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The system chooser gives an empty string on cancel, which OnBrowse takes as no change.
    // SetBrowser replaces this default.
    m_fnBrowse = [](QWidget* owner, const std::string& start) {
        return QFileDialog::getExistingDirectory(owner, LoadText(IDS_BROWSE_DIRECTORY), FromUtf8(start),
                                                 QFileDialog::ShowDirsOnly)
            .toStdString();
    };
}

// An empty argument keeps the m_strPath already held, so a dialog object that is run again starts
// from its last chosen folder.
int CDownloadLocationDlg::DoModalWithPath(const std::string& strInitialPath) {
    if (!strInitialPath.empty()) m_strPath = strInitialPath;
    return exec();
}

bool CDownloadLocationDlg::OnInitDialog() {
    if (!m_strPath.empty()) m_pPath->setText(FromUtf8(m_strPath));
    return true;
}

void CDownloadLocationDlg::OnBrowse() {
    std::string start = m_strPath;
    // "/data/" is handed to the browser as "/data", while a lone "/" is kept because without it
    // the root would become an empty path.
    if (start.size() > 1 && start.back() == '/') start.pop_back();
    const std::string chosen = m_fnBrowse ? m_fnBrowse(this, start) : std::string();
    if (chosen.empty()) return;
    m_strPath = chosen;
    m_pPath->setText(FromUtf8(m_strPath));
}

void CDownloadLocationDlg::OnChangeFolder() {
    m_strFolder = m_pFolder->text().toStdString();
}

// Each failed check shows its message and returns before accept, so the dialog stays open with
// both entries intact for another try.
void CDownloadLocationDlg::OnOK() {
    const DownloadLocationOutcome out = ResolveDownloadLocation(m_strPath, m_strFolder);
    switch (out.check) {
        case DownloadLocationCheck::NoPath:
            ShowMessageBox(this, LoadText(IDS_DIRECTORY_OPEN_FAILED));
            return;
        case DownloadLocationCheck::FolderExists:
            ShowMessageBox(this, LoadText(IDS_FOLDER_EXISTS));
            return;
        case DownloadLocationCheck::CannotCreate:
            // Here strResult serves the message only; m_strResult keeps its earlier value.
            ShowMessageBox(this, FormatText(IDS_CANNOT_CREATE_DIRECTORY, out.strResult));
            return;
        case DownloadLocationCheck::Ok:
            break;
    }
    m_strResult = out.strResult;
    accept();
}

#pragma once
// The Download Location dialog: the folder chosen with the folder browser
// and, optionally, the name of a new sub-folder made in it. On OK
// m_strResult is the new download folder.
#include <functional>
#include <string>

#include "uikit/DialogBase.h"

class QLineEdit;
class QPushButton;

class CDownloadLocationDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 142;
    static constexpr int IDC_PATH = 1124;
    static constexpr int IDC_BROWSE = 1123;
    static constexpr int IDC_FOLDER = 1126;

    explicit CDownloadLocationDlg(QWidget* parent = nullptr);

    // Runs the dialog from that folder (when not empty); the dialog's result.
    virtual int DoModalWithPath(const std::string& strInitialPath);

    // The folder browser: the chosen folder, or empty when cancelled. The
    // system's chooser unless replaced (tests).
    using BrowseFn = std::function<std::string(QWidget* parent, const std::string& start)>;
    void SetBrowser(BrowseFn fn) { m_fnBrowse = std::move(fn); }

    void OnBrowse();
    void OnChangeFolder();
    void OnOK();

    QLineEdit* PathEdit() const { return m_pPath; }
    QLineEdit* FolderEdit() const { return m_pFolder; }

    std::string m_strPath;
    std::string m_strFolder;
    std::string m_strResult;

protected:
    bool OnInitDialog() override;

private:
    QLineEdit* m_pPath;
    QLineEdit* m_pFolder;
    BrowseFn m_fnBrowse;
};

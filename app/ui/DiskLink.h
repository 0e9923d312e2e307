#pragma once
// Joins the raw DVR disks to the main window: Analyze HDD and View Backup HDD
// with their dialogs, the analysis' progress window, the conversion of a
// disk log to a file with its progress window, and the screen steps of a
// disk-log playback. The scan looks at the readable disk devices and at the
// image files named on the command line and in the "Disk Images" setting.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recorded/DiskLog.h"

class CMainMenu;
class CMyPellamDlg;
class CProgressDlg;
class CSettingsStore;
class CDvrDisks;
class QDialog;

class CDiskLink : public QObject, public IDiskAnalysisHost {
public:
    CDiskLink(const CSettingsStore& settings, std::vector<std::string> imageFiles);
    ~CDiskLink() override;

    // Before the dialog initialises: fills the menu's Analyze HDD entry.
    void Attach(CMyPellamDlg& dlg, CMainMenu& menu);
    // Without a menu (tests): the link alone.
    void Attach(CMyPellamDlg& dlg);

    // Commands 32790 and 32789.
    void OnAnalyzeHdd();
    void OnViewBackupHdd();

    // --- for the Media page ---
    // Plays a disk log in the main window (play state 1 means forward).
    bool PlayDiskLog(int disk, int log, int playState);
    // Saves a disk log as a file in the download folder, with its progress
    // window; the page refreshes through updateMediaTab when a file was made.
    void ConvertHddToFile(int disk, int log);
    // The disk array, the index and the current disk and log.
    CDvrDisks* Disks() const;
    struct MediaHooks {
        std::function<void(int disk)> addHddItem;
        std::function<void()> showMediaPage;
        std::function<void()> listBackupFolder;
        std::function<void()> updateMediaTab;
    };
    void SetMediaHooks(MediaHooks hooks) { m_Media = std::move(hooks); }

    // --- seams for tests ---
    // Runs a modal dialog; unset: exec().
    void SetDialogRunner(std::function<int(QDialog&)> fn) { m_fnRunDialog = std::move(fn); }
    // The replace question of an existing file; unset: a message box.
    void SetReplaceAsk(std::function<bool(const QString&)> fn) { m_fnAskReplace = std::move(fn); }
    // The Save As chooser: false when cancelled; unset: a file dialog.
    using SaveAsFn = std::function<bool(const std::string& proposed, bool pal, std::string& chosen)>;
    void SetSaveAs(SaveAsFn fn) { m_fnSaveAs = std::move(fn); }
    CProgressDlg* AnalysisProgress() const;
    // While a conversion runs (null otherwise).
    CProgressDlg* ConvertProgress() const { return m_pConvertProgress; }

    // IDiskAnalysisHost: from the analysis thread, shown by the window's thread.
    void SetJobRunning(bool running) override;
    int GetChannelCapacity() const override;
    void ShowAnalysisProgress(bool visible) override;
    void OnAnalysisLog(const std::string& diskName, int logNumber, int logCount) override;
    void OnAnalysisPercent(int percent) override;
    void ListBackupFolder() override;

private:
    bool AllowedNow() const;
    int RunDialog(QDialog& dlg);
    void Post(std::function<void()> fn);
    std::vector<std::string> ImageFiles() const;

    const CSettingsStore& m_Settings;
    std::vector<std::string> m_ImageFiles;
    CMyPellamDlg* m_pDlg = nullptr;
    CMainMenu* m_pMenu = nullptr;
    MediaHooks m_Media;
    std::function<int(QDialog&)> m_fnRunDialog;
    std::function<bool(const QString&)> m_fnAskReplace;
    SaveAsFn m_fnSaveAs;
    QPointer<CProgressDlg> m_pAnalysisProgress;
    CProgressDlg* m_pConvertProgress = nullptr;
    std::atomic<int> m_nShownPercent{-1};
};

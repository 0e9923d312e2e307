/*
 * Runs the raw-disk commands for the main window. A command first checks the session's rights,
 * lets a modal dialog make the choice, and then passes the work to the CDvrDisks object reached
 * through the dialog's playback. Analysis is started with this object as its host, and its
 * progress reports come back through Post, which queues the window updates on this object's
 * thread. A conversion instead runs inside the call and keeps the window alive by pumping messages
 * from its progress callback. Attach has to come first: without a dialog pointer the commands
 * return without doing anything.
 */
#include "app/ui/DiskLink.h"

#include <QFileDialog>
#include <QMetaObject>
#include <algorithm>
#include <climits>

#include "app/ui/MainMenu.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/ProgressDlg.h"
#include "platform/DataFiles.h"
#include "platform/RawDisk.h"
#include "platform/Settings.h"
#include "recorded/DiskConvert.h"
#include "recorded/DvrDisks.h"
#include "recorded/ui/AnalyzeDrivesDlg.h"
#include "recorded/ui/HddAnalysisDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

namespace {
// A bit mask, not a level: permission 6 (binary 110) contains it, permission 3 (binary 011) does
// not.
constexpr int kAnalyseDisksPermission = 4;
}  // namespace

CDiskLink::CDiskLink(const CSettingsStore& settings, std::vector<std::string> imageFiles)
    : m_Settings(settings), m_ImageFiles(std::move(imageFiles)) {}

CDiskLink::~CDiskLink() {
    // A running analysis reports to this object: it ends first.
    if (m_pDlg) m_pDlg->Playback().DeleteReader();
    // A QPointer turns null when its window is destroyed elsewhere, for instance by its parent,
    // and deleting null does nothing.
    delete m_pAnalysisProgress.data();
}

void CDiskLink::Attach(CMyPellamDlg& dlg, CMainMenu& menu) {
    Attach(dlg);
    m_pMenu = &menu;
    // The menu entry holds a bare this, so the link has to live for as long as the entry can be
    // called.
    menu.EntryPoints().analyzeHdd = [this] { OnAnalyzeHdd(); };
}

void CDiskLink::Attach(CMyPellamDlg& dlg) {
    m_pDlg = &dlg;
    // With this as the receiver, the connection ends by itself if the link is destroyed before the
    // dialog.
    QObject::connect(&dlg, &QObject::destroyed, this, [this] { m_pDlg = nullptr; });
    CDvrDisks& disks = dlg.Playback().Disks();
    // A callable is handed over, not a finished list, so the setting is read again whenever the
    // files are asked for.
    disks.SetImageFiles([this] { return ImageFiles(); });
    // The steps hold the dialog by reference and do not look at m_pDlg, so they may run only while
    // that dialog exists.
    CDvrDisks::ScreenSteps steps;
    steps.closeLiveStreams = [&dlg] { dlg.Live().CloseAllLiveStreams(); };
    steps.division = [&dlg] { return dlg.VideoScreen().GetDivision(); };
    steps.setDivision = [&dlg](int cells) { dlg.VideoScreen().SetDivision(cells, 1); };
    steps.initPlaybackScreen = [&dlg](int channel) { dlg.VideoScreen().InitPlaybackScreen(channel); };
    steps.setImageFormat = [&dlg](int model, int pal) { dlg.VideoScreen().SetImageFormat(model, pal); };
    steps.refresh = [&dlg] { dlg.VideoScreen().RefreshScreen(); };
    disks.SetScreenSteps(std::move(steps));
}

CProgressDlg* CDiskLink::AnalysisProgress() const {
    return m_pAnalysisProgress.data();
}

CDvrDisks* CDiskLink::Disks() const {
    return m_pDlg ? &m_pDlg->Playback().Disks() : nullptr;
}

// The constructor's files come first, then those of the settings. The member list is copied, so
// repeated calls do not make it grow, and a file named in both places appears twice.
std::vector<std::string> CDiskLink::ImageFiles() const {
    std::vector<std::string> files = m_ImageFiles;
    for (std::string& f : DiskImagesFromSettings(m_Settings)) files.push_back(std::move(f));
    return files;
}

bool CDiskLink::AllowedNow() const {
    // The disks are read with the analyse-and-play right only, and not while a job runs.
    if (!m_pDlg || m_pDlg->IsJobRunning()) return false;
    // No session counts as no permission.
    const ISessionState* session = m_pDlg->Hooks().pSession;
    return session && session->IsLoggedIn() && (session->GetClientPermission() & kAnalyseDisksPermission) != 0;
}

// An injected runner must return QDialog::Accepted for the command to go on, just as exec() would.
int CDiskLink::RunDialog(QDialog& dialog) {
    return m_fnRunDialog ? m_fnRunDialog(dialog) : dialog.exec();
}

void CDiskLink::OnAnalyzeHdd() {
    if (!AllowedNow()) return;
    CDvrDisks& disks = m_pDlg->Playback().Disks();
    if (!disks.EnsureDisks()) {
        ShowMessageBox(m_pDlg, LoadText(IDS_NO_HARD_DISKS), MessageIcon::Exclamation);
        return;
    }
    CAnalyzeDrivesDlg dialog(disks, m_pDlg);
    // Events are handled while the dialog is open and can clear m_pDlg, so it is tested again
    // before it is used.
    if (RunDialog(dialog) != QDialog::Accepted || !m_pDlg) return;
    // An open local file is closed before the analysis starts, through the menu's own command if
    // it is set, otherwise directly in the playback.
    if (m_pMenu && m_pMenu->EntryPoints().fileClose) {
        m_pMenu->EntryPoints().fileClose();
    } else {
        m_pDlg->Playback().CloseLocalFile();
    }
    // The progress window exists before the job can report to it.
    if (!m_pAnalysisProgress) {
        // Created once and reused by later analyses, which is why the title, range, position and
        // texts are reset below on each run.
        m_pAnalysisProgress = new CProgressDlg(m_pDlg);
        CMyPellamDlg* dlg = m_pDlg;
        m_pAnalysisProgress->Create([dlg] { dlg->Playback().CancelReaderJob(); }, false);
    }
    m_pAnalysisProgress->hide();
    m_pAnalysisProgress->SetTitle(LoadText(IDS_ANALYZING_DRIVES));
    m_pAnalysisProgress->SetRange(1, 100);
    // 1 is the bottom of the range set above; OnAnalysisPercent keeps to the same lower limit.
    m_pAnalysisProgress->SetPos(1);
    m_pAnalysisProgress->SetCaptionText(QString());
    m_pAnalysisProgress->SetStatusText(QString());
    m_pAnalysisProgress->hide();
    // No percentage equals -1, so the first report of this run gets through even if the last run
    // stopped at the same value. It has to be reset before the job starts reporting.
    m_nShownPercent = -1;
    disks.StartHddAnalysis(dialog.SelectionMask(), this);
}

void CDiskLink::OnViewBackupHdd() {
    if (!AllowedNow()) return;
    CDvrDisks& disks = m_pDlg->Playback().Disks();
    if (!disks.EnsureDisks()) {
        ShowMessageBox(m_pDlg, LoadText(IDS_NO_HARD_DISKS), MessageIcon::Exclamation);
        return;
    }
    CHddAnalysisDlg dialog(disks, m_pDlg);
    if (RunDialog(dialog) != QDialog::Accepted || !m_pDlg) return;
    // The choice is read from the disks' current disk and log, not from the dialog.
    const int disk = disks.GetCurrentDisk(), log = disks.GetCurrentDiskLog();
    // If the log cannot be viewed, the Media page is left as it was.
    if (!disks.ViewBackupHddLog(disk, log)) return;
    if (m_Media.addHddItem) m_Media.addHddItem(disk);
    if (m_Media.showMediaPage) m_Media.showMediaPage();
}

bool CDiskLink::PlayDiskLog(int disk, int log, int playState) {
    if (!m_pDlg) return false;
    return m_pDlg->Playback().Disks().PlayDiskLog(disk, log, playState);
}

void CDiskLink::ConvertHddToFile(int disk, int log) {
    // The copy pumps messages, so a second request can arrive while one is running; the non-null
    // progress pointer turns it away.
    if (!m_pDlg || m_pConvertProgress) return;
    CDvrDisks& disks = m_pDlg->Playback().Disks();
    // The shared pointer is held for the whole call because entry and the conversion both depend
    // on the reader.
    const std::shared_ptr<HddReader> reader = disks.GetDisk(disk);
    const HddLogEntry* entry = reader ? reader->Log(log) : nullptr;
    if (!entry) return;
    const bool pal = reader->IsPal() != 0;
    const std::string folder = m_pDlg->GetFullPath();
    // The name gets the sum of disk and log: disk 1, log 2 and disk 0, log 3 both pass 3. Hence
    // the name may already be taken by another log.
    const std::string named = JoinPath(folder, ConvertedLogName(entry->dwStartTime, disk + log, pal));
    // Stays empty when the name is free; the converter then has just the folder to go by.
    std::string chosen;
    if (FileExists(named)) {
        const QString ask = LoadText(IDS_FILE_EXISTS_REPLACE);
        const bool replace = m_fnAskReplace ? m_fnAskReplace(ask)
                                            : ShowMessageBox(m_pDlg, ask, MessageIcon::Question,
                                                             MessageButtons::YesNo) == IDYES;
        if (replace) {
            chosen = named;
        } else {
            // Proposed: the first name no file has, so no other log's file is taken.
            std::string proposed = FreeConvertedLogPath(folder, entry->dwStartTime, disk + log, pal);
            // With no free name left, the existing one is proposed again.
            if (proposed.empty()) proposed = named;
            bool ok = false;
            if (m_fnSaveAs) {
                ok = m_fnSaveAs(proposed, pal, chosen);
            } else {
                const QString ext = pal ? QStringLiteral(".603") : QStringLiteral(".602");
                const QString filter = pal ? QStringLiteral("PAL (*.603)") : QStringLiteral("NTSC (*.602)");
                QString path = QFileDialog::getSaveFileName(m_pDlg, QString(), FromUtf8(proposed), filter);
                // The test ignores case: for NTSC, "CLIP.602" stays as it is, while "clip" becomes
                // "clip.602".
                if (!path.isEmpty() && !path.endsWith(ext, Qt::CaseInsensitive)) path += ext;
                chosen = path.toStdString();
                ok = !path.isEmpty();
            }
            if (!ok || chosen.empty()) return;
        }
    }

    CProgressDlg progress(m_pDlg);
    // Points to a local object, so it must be cleared before this method returns.
    m_pConvertProgress = &progress;
    progress.Create({}, true);
    progress.SetTitle(LoadText(IDS_BACKUP_HDD_CONVERT));
    const uint64_t sectors = reader->Span(log).Sectors();
    // The bar counts in hundreds of sectors to fit an int: 250,000 sectors give a range of 0 to
    // 2500, and 125,000 done puts it at 1250. Anything larger is capped at INT_MAX.
    progress.SetRange(0, static_cast<int>(std::min<uint64_t>(sectors / 100, INT_MAX)));
    progress.show();
    progress.raise();
    progress.activateWindow();
    QString lastText;
    // The leading :: picks the free function; without it the name would find this method.
    const DiskConvertResult res = ::ConvertHddToFile(
        *reader, disk, log, folder,
        [&](uint64_t done, uint64_t, int percent) {
            progress.SetPos(static_cast<int>(std::min<uint64_t>(done / 100, INT_MAX)));
            if (ShowsConversionPercent(percent)) {
                const QString text = FormatText(IDS_PERCENT_TEXT, percent);
                // Many blocks share one percentage, so the label is set only when its text
                // changes.
                if (text != lastText) {
                    progress.SetStatusText(text);
                    lastText = text;
                }
            }
            // Serviced after every block: Cancel is noticed at once, and the
            // copy itself is not held back.
            progress.PumpProgressMessages();
            return !progress.IsCancelled();
        },
        chosen);
    progress.Close();
    // Cleared before the message box below, whose own event loop could otherwise find a finished
    // conversion still marked as running.
    m_pConvertProgress = nullptr;
    if (res.ShowsError()) {
        ShowMessageBox(m_pDlg, LoadText(IDS_FILE_NOT_FOUND_RELOAD), MessageIcon::Exclamation);
        return;
    }
    // Results that are neither an error nor Done end here without a refresh.
    if (res.nStatus == DiskConvertResult::Done && m_Media.updateMediaTab) m_Media.updateMediaTab();
}

// A queued call runs later from the event loop of this object's thread, even when posted from that
// same thread, and is dropped if the object is destroyed first. Windows may vanish in between, so
// the posted functions capture values and test their pointers when they run.
void CDiskLink::Post(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void CDiskLink::SetJobRunning(bool running) {
    // Passed on directly, not posted: ShowAnalysisProgress asks the dialog for this state when its
    // own post runs.
    if (m_pDlg) m_pDlg->SetJobRunning(running);
}

int CDiskLink::GetChannelCapacity() const {
    // 16 stands in when no dialog is attached.
    return m_pDlg ? m_pDlg->GetChannelCapacity() : 16;
}

void CDiskLink::ShowAnalysisProgress(bool visible) {
    Post([this, visible] {
        if (!m_pAnalysisProgress) return;
        // A cancelled job's late report shows no window again.
        if (visible && m_pDlg && m_pDlg->IsJobRunning()) {
            m_pAnalysisProgress->show();
            m_pAnalysisProgress->raise();
        } else if (!visible) {
            // Hiding needs no running job, since the job may already be over when this runs.
            m_pAnalysisProgress->Close();
        }
    });
}

void CDiskLink::OnAnalysisLog(const std::string& diskName, int logNumber, int logCount) {
    Post([this, diskName, logNumber, logCount] {
        if (m_pAnalysisProgress) m_pAnalysisProgress->SetCaptionText(FormatText(IDS_ANALYZING_LOG, diskName, logNumber, logCount));
    });
}

void CDiskLink::OnAnalysisPercent(int percent) {
    // One post per change, not per block.
    if (m_nShownPercent.exchange(percent) == percent) return;
    Post([this, percent] {
        if (!m_pAnalysisProgress) return;
        m_pAnalysisProgress->SetStatusText(FormatText(IDS_PERCENT_TEXT, percent));
        // The range starts at 1, so 0 percent is shown as text while the bar stays at 1.
        m_pAnalysisProgress->SetPos(std::max(percent, 1));
    });
}

void CDiskLink::ListBackupFolder() {
    Post([this] {
        if (m_Media.listBackupFolder) m_Media.listBackupFolder();
    });
}

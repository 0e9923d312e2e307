/*
 * Connects the menu's video clip command to the export and supplies the questions, messages and
 * progress window around it. Attach() must come first, because it stores the dialog, creates the
 * export owner and fills in the menu handler. The command then obtains a reader and hands it to
 * the dialog's playback, which owns it from there on. Progress returns through queued calls, so
 * the handlers can run after the export was cancelled or finished and check the state again.
 */
#include "app/ui/VideoClipLink.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/ui/MainToolBar.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/ProgressDlg.h"
#include "recorded/MultiReader.h"
#include "recorded/ui/CodecChooserDlg.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

namespace {
// The menu item's text as a window title: no accelerator, no "...".
QString TitleOf(QString text) {
    const int amp = text.indexOf(QStringLiteral("(&"));
    // Cuts a bracketed one-letter accelerator: in "Make clip(&M)..." the "(&" is at 9 and the ")"
    // at 12, so four characters go and "Make clip" is left in the end. An inline "&" is removed by
    // the next step.
    if (amp >= 0 && text.indexOf(QLatin1Char(')'), amp) == amp + 3) text.remove(amp, 4);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    return text.trimmed();
}

QString ClipTitle() {
    return TitleOf(MenuText(CMyPellamDlg::kMenuId, ID_MAKE_VIDEO_CLIP));
}
}  // namespace

CVideoClipLink::CVideoClipLink() = default;

// Deletes the reader only if playback still holds the one started here; a reader set by someone
// else stays.
CVideoClipLink::~CVideoClipLink() {
    // The engine of an export calls its owner, which goes with this link.
    if (m_pDlg && m_pReader && m_pDlg->Playback().Reader() == m_pReader) m_pDlg->Playback().DeleteReader();
}

// Keeps pointers to both arguments and puts this link into the menu handler, so the dialog and the
// entries must stay alive while the link is in use.
void CVideoClipLink::Attach(CMyPellamDlg& dlg, CMainMenu::Entries& entries) {
    m_pDlg = &dlg;
    m_pEntries = &entries;
    // The worker reports progress; the window's thread shows it.
    CAviExportOwner::Progress progress;
    // The value is captured by copy because the call runs later. With this link as context, Qt
    // drops calls still queued when the link is destroyed.
    progress.show = [this](bool visible) {
        QMetaObject::invokeMethod(this, [this, visible] { OnShowProgress(visible); }, Qt::QueuedConnection);
    };
    progress.set = [this](int percent) {
        QMetaObject::invokeMethod(this, [this, percent] { OnProgress(percent); }, Qt::QueuedConnection);
    };
    m_pOwner = std::make_unique<CAviExportOwner>(dlg.Playback(), dlg, std::move(progress));
    entries.makeVideoClip = [this] { OnMakeVideoClip(); };
}

void CVideoClipLink::OnMakeVideoClip() {
    if (!m_pDlg || !m_pOwner) return;
    // The leading :: selects the free function; without it the name would find this method, which
    // takes no arguments.
    std::unique_ptr<MultiReader> reader = ::OnMakeVideoClip(*this, *m_pOwner);
    // No reader means there is nothing to run, and playback keeps what it had.
    if (!reader) return;
    // Comes before SetReader(), because OnShowProgress() ignores a show while no progress window
    // exists.
    EnsureProgress();
    // Taken before the move, which leaves the unique_ptr empty.
    m_pReader = reader.get();
    m_pDlg->Playback().SetReader(std::move(reader));
}

CProgressDlg* CVideoClipLink::Progress() const {
    return m_pProgress.data();
}

CProgressDlg& CVideoClipLink::EnsureProgress() {
    // Created at the first export, then hidden and reused.
    if (!m_pProgress) {
        m_pProgress = new CProgressDlg(m_pDlg);
        m_pProgress->Create([this] { OnCancelExport(); }, false);
        m_pProgress->SetTitle(LoadText(IDS_CONVERTING_FILE));
        m_pProgress->SetRange(1, 100);
        m_pProgress->hide();
    }
    return *m_pProgress;
}

void CVideoClipLink::OnShowProgress(bool visible) {
    if (!m_pProgress) return;
    // A late show after Cancel or the end finds the job flag cleared.
    if (visible && m_pDlg && m_pDlg->IsJobRunning()) {
        m_pProgress->SetStatusText(QStringLiteral("0 %"));
        // The range starts at 1, so this is the empty bar that goes with "0 %".
        m_pProgress->SetPos(1);
        m_pProgress->show();
        m_pProgress->raise();
    } else if (!visible) {
        m_pProgress->Close();
    }
}

void CVideoClipLink::OnProgress(int percent) {
    // A percentage still queued when the window has been hidden is dropped.
    if (!m_pProgress || !m_pProgress->isVisible()) return;
    m_pProgress->SetStatusText(QString::number(percent) + QStringLiteral(" %"));
    m_pProgress->SetPos(percent);
}

void CVideoClipLink::OnCancelExport() {
    // Stops the job, which deletes the part it was writing.
    if (m_pDlg) m_pDlg->Playback().CancelReaderJob();
}

std::vector<std::string> CVideoClipLink::AskRecordings() {
    QFileDialog fd(m_pDlg, ClipTitle(), FromUtf8(m_pDlg->GetFullPath()), LoadText(IDS_VIDEO_CLIP_SOURCE_FILTER));
    fd.setObjectName(QStringLiteral("VideoClipOpen"));
    fd.setAcceptMode(QFileDialog::AcceptOpen);
    fd.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> files;
    // Cancelling returns an empty list.
    if (fd.exec() != QDialog::Accepted) return files;
    for (const QString& f : fd.selectedFiles()) files.push_back(f.toStdString());
    return files;
}

// Repeats until a path is settled or the user cancels; on cancel, chosen is left untouched.
bool CVideoClipLink::AskAviPath(const std::string& proposed, std::string& chosen) {
    QString start = FromUtf8(proposed);
    for (;;) {
        QFileDialog fd(m_pDlg, ClipTitle(), QString(), LoadText(IDS_AVI_FILE_FILTER));
        fd.setObjectName(QStringLiteral("VideoClipSave"));
        fd.setAcceptMode(QFileDialog::AcceptSave);
        fd.setDefaultSuffix(QStringLiteral("avi"));
        // The question below is asked in the program's language.
        fd.setOption(QFileDialog::DontConfirmOverwrite);
        const QFileInfo fi(start);
        fd.setDirectory(fi.absolutePath());
        fd.selectFile(fi.fileName());
        if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return false;
        // Kept across the loop, so answering No to the replace question reopens the dialog at the
        // name just picked.
        start = fd.selectedFiles().front();
        // Any answer other than No accepts the existing file.
        if (!QFileInfo::exists(start) ||
            ShowMessageBox(m_pDlg, LoadText(IDS_FILE_EXISTS_REPLACE), MessageIcon::Question, MessageButtons::YesNo) !=
                IDNO) {
            chosen = start.toStdString();
            return true;
        }
    }
}

bool CVideoClipLink::AskCodec(AviCodec& codec) {
    CCodecChooserDlg chooser(m_pDlg);
    // The chooser starts from the caller's codec, which changes only on acceptance.
    chooser.m_Codec = codec;
    if (chooser.exec() != QDialog::Accepted) return false;
    codec = chooser.m_Codec;
    return true;
}

bool CVideoClipLink::AskProceedUncompressed() {
    return ShowMessageBox(m_pDlg, LoadText(IDS_NO_COMPRESS_WARNING), MessageIcon::Question, MessageButtons::YesNo) !=
           IDNO;
}

void CVideoClipLink::ShowMessage(uint32_t id, const std::string& arg) {
    ShowMessageBox(m_pDlg, arg.empty() ? LoadText(id) : FormatText(id, arg), MessageIcon::Exclamation);
}

void CVideoClipLink::SetCurrentRecording(const std::string& path, const std::string& name) {
    m_pDlg->SetPlayFile(path, name);
}

void CVideoClipLink::CloseCurrentRecording() {
    // Prefers the menu's own close handler, so closing from here takes the same path as the menu
    // command; direct closing is the fallback when that handler is not set.
    if (m_pEntries && m_pEntries->fileClose)
        m_pEntries->fileClose();
    else
        m_pDlg->Playback().CloseLocalFile();
}

void CVideoClipLink::DeleteReader() {
    m_pDlg->Playback().DeleteReader();
}

void CVideoClipLink::SetRecordingFormat(int modelCode, bool pal, bool setModel) {
    m_pDlg->m_Model.m_nVideoStandard.store(pal ? 1 : 0);
    // Stored on request only, whereas the screen below gets modelCode in either case.
    if (setModel) m_pDlg->m_Model.m_nModelCode.store(modelCode);
    m_pDlg->VideoScreen().SetImageFormat(modelCode, pal ? 1 : 0);
}

int CVideoClipLink::ImageSizeIndex() const {
    // Without a toolbar the size index is 2.
    return m_pDlg->ToolBar() ? m_pDlg->ToolBar()->ImageSizeIndex() : 2;
}

int CVideoClipLink::ChannelIndex() const {
    return m_pDlg->ToolBar() ? m_pDlg->ToolBar()->ChannelIndex() : 0;
}

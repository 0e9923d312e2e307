#pragma once
// Make Video Clip in the main window: the command's dialogs (the recording,
// the movie's name, the codec chooser), the export's progress window with
// its Cancel, and the engine's owner for the export, which the playback host
// serves and the progress window follows.
#include <QObject>
#include <QPointer>
#include <memory>

#include "app/ui/MainMenu.h"
#include "recorded/AviExportOwner.h"
#include "recorded/MakeVideoClip.h"

class CMyPellamDlg;
class CProgressDlg;

class CVideoClipLink : public QObject, public IVideoClipSteps {
    Q_OBJECT
public:
    CVideoClipLink();
    ~CVideoClipLink() override;

    // Before the dialog initialises: fills the Make Video Clip entry; File/Close
    // is the entries' own when they have one.
    void Attach(CMyPellamDlg& dlg, CMainMenu::Entries& entries);
    // Command 32785.
    void OnMakeVideoClip();
    // The progress window, made with the first export.
    CProgressDlg* Progress() const;

    // IVideoClipSteps
    std::vector<std::string> AskRecordings() override;
    bool AskAviPath(const std::string& proposed, std::string& chosen) override;
    bool AskCodec(AviCodec& codec) override;
    bool AskProceedUncompressed() override;
    void ShowMessage(uint32_t id, const std::string& arg) override;
    void SetCurrentRecording(const std::string& path, const std::string& name) override;
    void CloseCurrentRecording() override;
    void DeleteReader() override;
    void SetRecordingFormat(int modelCode, bool pal, bool setModel) override;
    int ImageSizeIndex() const override;
    int ChannelIndex() const override;

private:
    CProgressDlg& EnsureProgress();
    void OnShowProgress(bool visible);
    void OnProgress(int percent);
    void OnCancelExport();

    QPointer<CMyPellamDlg> m_pDlg;
    CMainMenu::Entries* m_pEntries = nullptr;
    std::unique_ptr<CAviExportOwner> m_pOwner;
    QPointer<CProgressDlg> m_pProgress;
    const MultiReader* m_pReader = nullptr;  // the last export engine handed to the host
};

#pragma once
// Joins the local-recording commands to the main window: File/Open and
// File/Close of the menu (and the toolbar's Open), the transport buttons
// 1071, 1078, 4 and 7 as commands of the window's command table, the
// sliders' release message, the screen's double click (one channel alone)
// and the entry points the Media page and a drop on the screen open through.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainMenu.h"
#include "recorded/RecordingOpener.h"
#include "recorded/TransportControl.h"

class CMyPellamDlg;
class QWidget;

class CRecordedLink : public QObject, public IRecordingView, public ITransportView {
public:
    // The files a File/Open dialog returned (several or none open nothing).
    using FileChooser = std::function<std::vector<std::string>(QWidget* parent)>;

    CRecordedLink();
    ~CRecordedLink() override;

    // Before the dialog initialises; fills File/Open and File/Close.
    void Attach(CMyPellamDlg& dlg, CMainMenu::Entries& entries);
    // The commands and buttons, once the window's command table exists (done
    // on the window's first show).
    void WireCommands();

    // --- entry points for the Media page and drops ---------------------------
    // Opens a recording file into the engine (play state 1: forward).
    bool OpenRecordingFile(const std::string& path, MediaItem item = 0, int playState = PLAY_STOPPED);
    // A recording file dropped on the screen: stops what plays, checks the
    // permission, opens it forward; false (with its message) when not opened.
    bool DropRecordingFile(const std::string& path, MediaItem item = 0);
    void SetMediaPage(IMediaPageLink* page);
    void SetFileChooser(FileChooser fn) { m_fnChooser = std::move(fn); }
    // The Playback page's connect, the motion search's paging and areas, and
    // the raw-disk logs: their owners set them.
    void SetPlaybackPageConnect(std::function<void()> fn) { m_fnConnectPlayback = std::move(fn); }
    void SetSearchHooks(std::function<void()> resetPaging, std::function<void()> clearResults,
                        std::function<void()> drawAreas);
    CRecordingOpener* Opener() const { return m_pOpener.get(); }
    CTransportControl* Transport() const { return m_pTransport.get(); }

    void OnFileOpen();
    void OnFileClose();

    // IRecordingView and ITransportView
    void CloseAllLiveStreams() override;
    int GetDivision() const override;
    void SetDivision(int cells) override;
    void InitPlaybackScreen(int channel) override;
    void SetImageFormat(int modelCode, bool pal) override;
    void RefreshScreen() override;
    void EnablePositionSlider(bool enable) override;
    void SetStatusStopped() override;
    void ShowMessage(int stringId, MessageIcon icon) override;
    void DrawLocalFrame(bool divided, bool right, const uint32_t* picture) override;
    void ShowLiveChannel(int unitSlot, int channel) override;
    bool IsMediaPageActive() const override;
    bool IsPlaybackPageActive() const override;
    void MakeMediaPageActive() override;
    void ConnectPlaybackPage() override;
    void DrawSearchAreas() override;
    void StopRemoteView() override;
    void ShowMessage(int stringId) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window as a QDialog: while its destructor runs, Dlg() is null
    // (qobject_cast sees only a QDialog then), so no event reaches a half-gone window.
    CMyPellamDlg* Dlg() const;
    QPointer<QObject> m_pDlgObject;
    std::unique_ptr<CRecordingOpener> m_pOpener;
    std::unique_ptr<CTransportControl> m_pTransport;
    FileChooser m_fnChooser;
    std::function<void()> m_fnConnectPlayback;
    std::function<void()> m_fnDrawAreas;
    bool m_bWired = false;
};

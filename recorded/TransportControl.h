#pragma once
// The transport buttons (play forward 1071, play reverse 1078, pause 7,
// stop 4) and the two sliders' release, for a local recording or raw-disk
// log (view modes 3, 4), a remote playback (view mode 1) and nothing open
// (view mode 0, where the play buttons open the Media selection). The
// handlers change the shared play state and call the engine or the remote
// session; the engine's worker acts on the new state.
#include <functional>
#include <string>

#include "platform/PlayState.h"
#include "recorded/MediaPageLink.h"

class CMainDialogState;
class CPlaybackHost;
class CRecordingOpener;

enum class TransportCommand { PlayForward, PlayReverse, Pause, Stop };

// What a command does to a local recording in one play state.
struct LocalTransportStep {
    enum Action { None, SetState, Reopen, StopLocal } action = None;
    PlayState next = PLAY_STOPPED;      // SetState
    bool bEnableSlider = false;
    bool bResume = false;               // wake a paused engine
    bool bClearPauseInSingle = false;   // one cell shown: the engine's paused slot is cleared
    bool bDrawSearchAreas = false;
};
LocalTransportStep LocalTransport(PlayState from, TransportCommand command);
// The remote direction a command sends in view mode 1.
RemotePlayState RemoteTransport(TransportCommand command);

class ITransportView {
public:
    virtual ~ITransportView() = default;
    virtual bool IsMediaPageActive() const = 0;
    virtual bool IsPlaybackPageActive() const = 0;
    virtual void MakeMediaPageActive() = 0;
    // The Playback page's connect (its unit at its picked time).
    virtual void ConnectPlaybackPage() = 0;
    virtual int GetDivision() const = 0;
    virtual void EnablePositionSlider(bool enable) = 0;
    virtual void DrawSearchAreas() = 0;
    virtual void RefreshScreen() = 0;
    // Disconnect request to the unit and every stream closed.
    virtual void StopRemoteView() = 0;
    virtual void ShowMessage(int stringId) = 0;
};

class CTransportControl {
public:
    static constexpr int kPositionSliderId = 1043;
    static constexpr int kSpeedSliderId = 1271;

    CTransportControl(CMainDialogState& state, CPlaybackHost& host, CRecordingOpener& opener, ITransportView& view);

    void SetMediaPage(IMediaPageLink* page) { m_pMedia = page; }
    // The logged-in user's client-permission word.
    void SetClientPermission(std::function<int()> fn) { m_fnPermission = std::move(fn); }
    void SetSearchPagingReset(std::function<void()> fn) { m_fnResetPaging = std::move(fn); }
    // Raw-disk logs of the Media tree: the disk whose display name is given
    // (-1 none), and playing one of its logs. Unset: no disk is known.
    void SetDiskLogHooks(std::function<int(const std::string& name)> findDisk,
                         std::function<void(int disk, int log, PlayState state)> playDiskLog) {
        m_fnFindDisk = std::move(findDisk);
        m_fnPlayDiskLog = std::move(playDiskLog);
    }

    void OnPlayForward() { Play(TransportCommand::PlayForward); }
    void OnPlayReverse() { Play(TransportCommand::PlayReverse); }
    void OnPause();
    void OnStop();
    // WM_SLIDER_RELEASED; returns 0.
    int OnSliderMessage(int controlId, int position);
    // Opens what the Media page has selected with the given play state; true
    // when it went on to an open (the remote direction may then be set).
    bool OpenMediaSelection(PlayState state);
    // What plays stops and the Media page forgets its open item (before a drop).
    void StopForMediaDrop();
    // A recording file dropped on the screen: stops what plays, checks the
    // permission and opens the file forward. False when nothing was opened.
    bool DropRecordingFile(const std::string& path, MediaItem item);
    int CurrentDiskLog() const { return m_nCurrentDiskLog; }

private:
    void Play(TransportCommand command);
    void ApplyLocal(const LocalTransportStep& step, TransportCommand command);
    void ResetPaging();

    CMainDialogState& m_State;
    CPlaybackHost& m_Host;
    CRecordingOpener& m_Opener;
    ITransportView& m_View;
    IMediaPageLink* m_pMedia = nullptr;
    std::function<int()> m_fnPermission;
    std::function<void()> m_fnResetPaging;
    std::function<int(const std::string&)> m_fnFindDisk;
    std::function<void(int, int, PlayState)> m_fnPlayDiskLog;
    int m_nCurrentDiskLog = 0;
};

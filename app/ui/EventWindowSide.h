#pragma once
// The main window's part of the event handling: the window state the
// decision tables read, restoring and raising the window, the popup, the
// message boxes and file dialog of Save List, and the live road's steps.
// Connecting a site and remote playback belong to the live connection
// management; until it is in the window those steps are traced and report
// no connection, while leaving the view and showing one channel alone work
// on the window's own slots and screen. SetLiveRoad replaces all of them.
#include <functional>
#include <string>

#include "dvr/EventHandler.h"

class CMyPellamDlg;

class CEventWindowSide : public IEventWindow, public IEventLiveRoad {
public:
    using PopupTextFn = std::function<void(const std::string&)>;
    CEventWindowSide(CMyPellamDlg& dlg, PopupTextFn fnPopupText);

    // The live road's own implementation, which then takes every step of
    // IEventLiveRoad (nullptr: the window's stand-ins below).
    void SetLiveRoad(IEventLiveRoad* pRoad) { m_pRoad = pRoad; }
    // The steps of the stand-ins that the live connection management takes
    // (unset: traced only). playback: address-book unit, start, event partition.
    struct LiveSteps {
        std::function<void()> refreshTree;
        std::function<void(int nSite)> connectSite;
        std::function<bool(int nUnitIndex, const EventPlaybackTime& start, bool bEventPartition)> playback;
    };
    void SetLiveSteps(LiveSteps steps) { m_LiveSteps = std::move(steps); }

    // IEventWindow
    EventRouteFacts RouteFacts() override;
    void Restore() override;
    void BringToFront() override;
    void PostPopup(const std::string& strText, int nKind) override;
    bool IsExportRunning() const override;
    void ShowMessage(uint32_t nId) override;
    bool AskReplace(const std::string& strPath) override;
    bool AskSavePath(std::string& strPath) override;
    void Pause(int ms) override;

    // IEventLiveRoad
    void LeaveCurrentView() override;
    void RefreshLiveTree() override;
    void ConnectSiteLive(int nSite) override;
    bool IsConnected() const override;
    void WalkSiteItems(int nSite) override;
    void PresetDivision() override;
    void ShowChannelAlone(int nUnitSlot, int nChannel, bool bRedraw) override;
    void SetEventPartitionPlayback(bool bOn) override;
    void StopCurrentView() override;
    bool ConnectPlaybackUnit(int nUnitIndex, const EventPlaybackTime& start) override;
    void MarkConnectedUnit(int nUnitIndex) override;

    bool EventPartition() const { return m_bEventPartition; }

private:
    CMyPellamDlg& m_Dlg;
    PopupTextFn m_fnPopupText;
    IEventLiveRoad* m_pRoad = nullptr;
    LiveSteps m_LiveSteps;
    bool m_bPreset = false;
    bool m_bEventPartition = false;
};

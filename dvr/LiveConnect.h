#pragma once
// Opening and closing the live view of a site, one unit at a time or all of
// its units: log-in with the address book's credentials, one retry through
// the DVR Unit Login dialog, the model query and stream connect, the screen
// split, the render thread and one stream client per unit in its slot.
// Runs on the user-interface thread only; the window and its dialogs are
// reached through ILiveConnectView, so the rules run without a display.
#include <cstdint>
#include <string>

#include "addressbook/AddressBook.h"
#include "app/MainDialogState.h"
#include "dvr/DvrCgi.h"
#include "dvr/LiveSlots.h"
#include "dvr/SearchCommands.h"

// What the controller asks of the window.
class ILiveConnectView {
public:
    virtual ~ILiveConnectView() = default;
    virtual void SetDivision(int nCells) = 0;
    virtual void InitScreen(int nSlot, int nStartChannel) = 0;
    virtual void RefreshScreen() = 0;
    // The Live page's tree: every item's image, or one unit's.
    virtual void RefreshLiveTree() {}
    virtual void RefreshUnitItem(int /*nSite*/, int /*nUnit*/) {}
    // Closes a local recording that is open (the recorded side's).
    virtual void CloseLocalFile() {}
    // The DVR Unit Login dialog for the base address: true on OK, with the
    // texts typed (possibly empty).
    virtual bool AskUnitLogin(const std::string& strBase, std::string& strId, std::string& strPassword) = 0;
    // Message box with the exclamation icon: id and the unit's name.
    virtual void ShowUnitMessage(uint32_t nId, const std::string& strUnit) = 0;
    // Wait cursor while the blocking requests run.
    virtual void SetBusy(bool /*bBusy*/) {}
    // The playback cell map and the picture format of the playback unit.
    virtual void InitPlaybackScreen(int /*nStartChannel*/) {}
    virtual void SetImageFormat(int /*nModelCode*/, int /*bPal*/) {}
};

class CLiveConnect {
public:
    CLiveConnect(CMainDialogState& state, CLiveSlots& live, CAddressBook& book, ILiveConnectView& view,
                 CDvrCgi cgi = CDvrCgi());

    // 9 for the 9-channel models, else 16.
    static int UnitChannels(int nModelCode);
    // Screen cells for a channel total: 9, 16, 36 or 64.
    static int SplitForChannels(int nTotal);
    // Sum of the channels of the site's units that are live.
    int SiteChannelTotal(int nSite) const;

    void ConnectSiteLive(int nSite, bool bEventUnitsOnly);
    void ConnectUnitLive(int nSite, int nUnit);
    // 1 when at least one unit came up live.
    int AuthenticateSiteUnit(int nSite, bool bConnectOptionOnly, bool bEventUnitsOnly);
    // The unit's live flag afterwards.
    int AuthenticateLiveUnit(int nSite, int nUnit);
    void StartLiveStreams();
    // The automatic connection after log-in: the connect-option units of the
    // last live site, when any of them comes up.
    void ReconnectLastSite(int nSite);
    void StartUnitLiveStream(int nSite, int nUnit);
    void ResetChannelRequests();
    void CloseAllLiveStreams();
    // WM_LIVE_SLOT_ENDED.
    intptr_t OnLiveSlotEnded(int nSlot);

    // Remote playback of the address-book unit from the start time: 1 when
    // the stream runs. A failure keeps view mode 1 with a message.
    int ConnectPlaybackUnit(int nBookIndex, const SearchStartTime& start, bool bEventPartition);
    int OpenPlaybackUnit();
    int LoginPlaybackUnit();
    int PlaybackUnit() const { return m_nPlaybackUnit; }
    bool UnitLoginRefused() const { return m_bUnitLoginRefused; }

    // The live site's view and save masks and live flags as the screen, the
    // render thread and the stream clients read them.
    void SyncLiveUnits();
    // After the slots were closed elsewhere (log-out, shut-down): the live
    // site's units are no longer live.
    void ForgetLiveFlags();
    int GetLiveSiteIndex() const { return m_State.m_nLiveSite.load(); }
    bool IsLiveOpen() const { return m_State.GetViewMode() == VIEW_LIVE && m_State.IsConnected(); }

    CDvrCgi& Cgi() { return m_Cgi; }

private:
    ConnSite* Site(int nSite);
    ConnUnit* Unit(int nSite, int nUnit);
    // The first address-book entry of that host text and port, or nullptr.
    UnitInfo* FindBookEntry(const std::string& strHost, int nPort);
    // LocalInitLive for the unit; answers kept in the ConnUnit. 1 or 0.
    int InitUnitModel(int nSite, int nUnit);
    // Log-in of one unit with the retry. bNeedEntry: no request without an
    // address-book entry. Returns 1 when the unit is now live.
    int LoginUnit(int nSite, int nUnit, bool bNeedEntry);
    int LowestLiveUnit(int nSite) const;
    void OpenUnitSlot(int nSite, int nUnit);

    CMainDialogState& m_State;
    CLiveSlots& m_Live;
    CAddressBook& m_Book;
    ILiveConnectView& m_View;
    CDvrCgi m_Cgi;
    int m_nPlaybackUnit = -1;
    SearchStartTime m_PlaybackStartTime;
    bool m_bEventPartition = false;
    bool m_bUnitLoginRefused = false;
};

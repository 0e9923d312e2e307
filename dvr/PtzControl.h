#pragma once
// The camera pad's requests: pan, tilt, zoom, focus and iris while a button
// is held, the preset SET and MOVE and the TOUR. Each is one camera-control
// GET to the focus unit of the live site; the reply is not read. A press that
// went out is always followed by its stop on release, whatever happened
// between (video loss, another view), or the camera would keep moving.
#include <functional>
#include <string>

#include "addressbook/AddressBook.h"
#include "app/MainDialogState.h"
#include "dvr/DvrCgi.h"
#include "dvr/LiveSlots.h"

// The ten direction buttons of the pad, by control id.
enum PtzButton : int {
    PTZ_LEFT = 1197,
    PTZ_RIGHT = 1196,
    PTZ_UP = 1191,
    PTZ_DOWN = 1195,
    PTZ_ZOOM_IN = 1187,
    PTZ_ZOOM_OUT = 1188,
    PTZ_FOCUS_IN = 1189,
    PTZ_FOCUS_OUT = 1190,
    PTZ_IRIS_OPEN = 1192,
    PTZ_IRIS_CLOSE = 1193,
};

struct PtzAction {
    int nOperation = 0;
    int nValue = 0;  // the press; the release sends 0
};

class CPtzControl {
public:
    static constexpr int kOpPresetSet = 8;
    static constexpr int kOpPresetMove = 10;
    static constexpr int kOpTour = 13;

    // bLivePageActive: whether the left pane shows the Live page.
    CPtzControl(CMainDialogState& state, CLiveSlots& live, CAddressBook& book, std::function<bool()> livePageActive,
                CDvrCgi cgi = CDvrCgi());

    // The operation and press value of a button; false for another id.
    static bool ActionOf(int nButton, PtzAction& action);
    // "/cgi-bin/nph-cgi-camctrl?" channel "A" operation "A" value ":" MAC.
    static std::string BuildRequest(int nChannel, int nOperation, int nValue, const std::string& strMac);

    // Button down and up of a direction button.
    void OnButtonDown(int nButton);
    void OnButtonUp(int nButton);
    // SET and MOVE with the preset list's selected index (-1 none), TOUR.
    void OnPresetSet(int nIndex);
    void OnPresetMove(int nIndex);
    void OnTour();
    // One request under the pad's rules; true when it went out.
    bool SendPtzCommand(int nOperation, int nValue);

    // Wait cursor and the pad's enabling around a request (the window's).
    void SetBusyHooks(std::function<void(bool)> busy) { m_fnBusy = std::move(busy); }

private:
    // Where a request goes: the focus unit's host and port, channel.
    struct Target {
        std::string strHost;
        int nPort = 0;
        int nChannel = 0;
    };
    bool PadActive() const;
    bool FocusTarget(Target& target) const;
    bool FocusInVideoLoss() const;
    void Send(const Target& target, int nOperation, int nValue);

    CMainDialogState& m_State;
    CLiveSlots& m_Live;
    CAddressBook& m_Book;
    std::function<bool()> m_fnLivePageActive;
    CDvrCgi m_Cgi;
    std::function<void(bool)> m_fnBusy;
    // The press that went out and waits for its release.
    bool m_bHeld = false;
    int m_nHeldButton = 0;
    int m_nHeldOperation = 0;
    Target m_HeldTarget;
};

/*
 * Turns pad buttons, presets and the tour into camera-control requests for the focus unit of the
 * live site. A press is sent and then remembered with its operation and target, so that the
 * release can stop the same camera even if the focus has moved on. Presets, the tour and a release
 * without a remembered press go through PadActive and SendPtzCommand instead, which look up the
 * current focus.
 */
#include "dvr/PtzControl.h"

#include "video/ChannelStatus.h"

CPtzControl::CPtzControl(CMainDialogState& state, CLiveSlots& live, CAddressBook& book,
                         std::function<bool()> livePageActive, CDvrCgi cgi)
    : m_State(state), m_Live(live), m_Book(book), m_fnLivePageActive(std::move(livePageActive)), m_Cgi(std::move(cgi)) {}

// The operation picks the movement and the sign its direction: left is 1 with -3, right is 1 with
// 3. An unknown id leaves action untouched.
bool CPtzControl::ActionOf(int nButton, PtzAction& action) {
    switch (nButton) {
        case PTZ_LEFT: action = {1, -3}; return true;
        case PTZ_RIGHT: action = {1, 3}; return true;
        case PTZ_UP: action = {2, 3}; return true;
        case PTZ_DOWN: action = {2, -3}; return true;
        case PTZ_ZOOM_IN: action = {3, 3}; return true;
        case PTZ_ZOOM_OUT: action = {3, -3}; return true;
        case PTZ_FOCUS_IN: action = {4, 3}; return true;
        case PTZ_FOCUS_OUT: action = {4, -3}; return true;
        case PTZ_IRIS_OPEN: action = {6, 3}; return true;
        case PTZ_IRIS_CLOSE: action = {6, -3}; return true;
        default: return false;
    }
}

// Channel 2, operation 1 and value -3 give "2A1A-3:" between the path and the MAC.
std::string CPtzControl::BuildRequest(int nChannel, int nOperation, int nValue, const std::string& strMac) {
    return std::string(kCgiCamera) + std::to_string(nChannel) + "A" + std::to_string(nOperation) + "A" +
           std::to_string(nValue) + ":" + strMac;
}

// Without a page callback the Live page counts as active.
bool CPtzControl::PadActive() const {
    return m_State.GetViewMode() == VIEW_LIVE && m_State.IsConnected() && (!m_fnLivePageActive || m_fnLivePageActive());
}

// Copies host and port instead of keeping a reference, so a held target survives changes to the
// address book.
bool CPtzControl::FocusTarget(Target& target) const {
    const int site = m_State.m_nLiveSite.load();
    const int unit = m_State.m_nFocusUnit.load();
    const auto& sites = m_Book.m_ConnSiteArray;
    if (site < 0 || site >= static_cast<int>(sites.size())) return false;
    const auto& units = sites[static_cast<size_t>(site)].units;
    if (unit < 0 || unit >= static_cast<int>(units.size())) return false;
    target.strHost = units[static_cast<size_t>(unit)].host;
    target.nPort = units[static_cast<size_t>(unit)].port;
    target.nChannel = m_State.m_nFocusChannel.load();
    return true;
}

bool CPtzControl::FocusInVideoLoss() const {
    const int ch = m_State.m_nFocusChannel.load();
    if (ch < 0 || ch > 15) return false;
    // The lock keeps the client in its slot while its status is read, and is released before any
    // request goes out. An empty slot counts as no video loss.
    std::lock_guard<std::mutex> lock(m_Live.FrameLock());
    const CDownloader* p = m_Live.GetDownloader(m_State.m_nFocusUnit.load());
    return p && (p->m_byStatus[static_cast<size_t>(ch)] & CHANNEL_VIDEO_LOSS) != 0;
}

void CPtzControl::Send(const Target& target, int nOperation, int nValue) {
    if (m_fnBusy) m_fnBusy(true);
    std::string ignored;
    m_Cgi.Request(MakeBaseAddress(target.strHost, target.nPort),
                  BuildRequest(target.nChannel, nOperation, nValue, m_State.m_strMacAddress), ignored);
    if (m_fnBusy) m_fnBusy(false);
}

// Checks the view mode but neither the connection nor the page; the button handlers test PadActive
// first.
bool CPtzControl::SendPtzCommand(int nOperation, int nValue) {
    if (FocusInVideoLoss() || m_State.GetViewMode() != VIEW_LIVE) return false;
    Target t;
    if (!FocusTarget(t)) return false;
    Send(t, nOperation, nValue);
    return true;
}

void CPtzControl::OnButtonDown(int nButton) {
    PtzAction a;
    if (!ActionOf(nButton, a) || !PadActive()) return;
    // A press still held (its up never came) is stopped before the next.
    if (m_bHeld) OnButtonUp(m_nHeldButton);
    Target t;
    // Nothing is marked as held when the press is refused, so its release takes the path without a
    // target.
    if (FocusInVideoLoss() || !FocusTarget(t)) return;
    Send(t, a.nOperation, a.nValue);
    // Set whatever became of the request, because Send reports no result and the camera may
    // already be moving.
    m_bHeld = true;
    m_nHeldButton = nButton;
    m_nHeldOperation = a.nOperation;
    m_HeldTarget = t;
}

void CPtzControl::OnButtonUp(int nButton) {
    PtzAction a;
    if (!ActionOf(nButton, a)) return;
    // The release of any pad button ends the held press, with the held operation and not the one
    // of nButton: after left, operation 1 is sent with value 0.
    if (m_bHeld) {
        // The stop goes to where the press went, whatever changed since.
        m_bHeld = false;
        Send(m_HeldTarget, m_nHeldOperation, 0);
        return;
    }
    if (PadActive()) SendPtzCommand(a.nOperation, 0);
}

void CPtzControl::OnPresetSet(int nIndex) {
    if (PadActive()) SendPtzCommand(kOpPresetSet, nIndex);
}

void CPtzControl::OnPresetMove(int nIndex) {
    if (PadActive()) SendPtzCommand(kOpPresetMove, nIndex);
}

void CPtzControl::OnTour() {
    if (PadActive()) SendPtzCommand(kOpTour, 1);
}

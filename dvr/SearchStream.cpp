/*
 * Runs one unit's playback on a worker thread. SearchThreadProc sends the base time, then loops:
 * it builds a field request from the shared dialog state, fetches it and hands the reply to
 * ProcessReply. That method stores the field and its channel state under the frame queue's lock,
 * queues the channel for drawing, and writes the clip after the lock is released. The render side
 * reads the same members through the getters while holding that lock. m_bRun is the common stop
 * flag: the owner clears it to stop the stream, and EndStream clears it when the session ends by
 * itself.
 */
#include "dvr/SearchStream.h"

#include <cstring>

#include "dvr/LiveSlots.h"
#include "dvr/StreamFrameReply.h"
#include "platform/DvrModelState.h"
#include "platform/Messages.h"
#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "video/ChannelStatus.h"

namespace {
// The header limit equals the one ParseStreamFrameReply checks, and the body limit equals the size
// of one channel buffer.
HttpOptions FieldOptions() {
    HttpOptions o;
    o.nConnectTimeoutMs = CSearchStream::kReceiveTimeoutMs;
    o.nReceiveTimeoutMs = CSearchStream::kReceiveTimeoutMs;
    o.bKeepAlive = true;
    o.nMaxHeaderBytes = kMaxStreamHeaderText;
    o.nMaxBodyBytes = kMaxPlaybackField;
    return o;
}
}  // namespace

CSearchStream::CSearchStream(SearchStreamUnit unit, CMainDialogState& state, FrameQueue& queue, CScreenTarget& screen,
                             HttpOptions commandOptions, ILiveClipSink* pClips)
    : m_Unit(std::move(unit)),
      m_State(state),
      m_Queue(queue),
      m_Screen(screen),
      m_nChannels(ChannelsForModel(m_Unit.nModelCode)),
      m_strBase(MakeBaseAddress(m_Unit.strHost, m_Unit.nPort)),
      m_Commands(CDvrCgi(commandOptions)),
      m_Cgi(commandOptions),
      m_Http(FieldOptions()),
      m_pClips(pClips) {
    // -1 means no partner known yet; the bit test in ProcessReply accepts it as a channel that is
    // not set.
    m_nPartner.fill(-1);
    m_byStatus.fill(1);
    // Each channel gets a full-size buffer once, so storing a field allocates nothing and the
    // pointer from GetChannelField stays valid as long as this object.
    m_pChannelBuf.resize(static_cast<size_t>(m_nChannels));
    for (auto& buf : m_pChannelBuf) buf.reset(new uint8_t[kMaxPlaybackField]);
}

// The thread must end before the members go: those declared after m_Thread, such as the channel
// buffers, are destroyed before it.
CSearchStream::~CSearchStream() { StopAndWait(); }

int CSearchStream::StartSearch(const SearchStartTime& start, bool bEventPartition) {
    m_strBaseTime = MakeBaseTime(start, bEventPartition);
    // Set before the thread starts, because the first command and the field loop both test it and
    // would give up on 0.
    m_bRun = 1;
    if (!m_Thread.Start([this] {
            SearchThreadProc();
            // Called here, on the stream thread, so that each way out of SearchThreadProc closes
            // an open clip.
            CloseClip();
        })) {
        m_bRun = 0;
        return 0;
    }
    return 1;
}

// Clears the flag without waiting; a request already under way goes on until it ends or
// CloseHandles cuts it.
void CSearchStream::Stop() { m_bRun = 0; }

void CSearchStream::CloseHandles() {
    // The thread may be blocked in a field request, a command or the model query, and each runs on
    // its own client, so all three are aborted.
    m_Http.Abort();
    m_Commands.Abort();
    m_Cgi.Abort();
}

void CSearchStream::StopAndWait() {
    m_Thread.Stop([this] {
        // The flag goes first, so that the thread finds it cleared when an aborted request returns
        // and does not begin another. EndStream then posts nothing either.
        m_bRun = 0;
        CloseHandles();
    });
}

const uint8_t* CSearchStream::GetChannelField(int nChannel, uint32_t& nLength) const {
    nLength = 0;
    // A valid channel that has had no field yet gives its buffer with length 0, so callers must
    // look at the length too.
    if (nChannel < 0 || nChannel >= m_nChannels) return nullptr;
    nLength = m_nFieldBytes[static_cast<size_t>(nChannel)];
    return m_pChannelBuf[static_cast<size_t>(nChannel)].get();
}

void CSearchStream::GetChannelState(int nChannel, RenderChannelState& state) const {
    state = RenderChannelState{};
    // 16 is the size of the per-channel arrays; outside it the caller gets the default state.
    if (nChannel < 0 || nChannel >= 16) return;
    const auto c = static_cast<size_t>(nChannel);
    state.m_byStatus = m_byStatus[c];
    state.m_bDual = m_bDual[c];
    state.m_bSecondHalf = m_bSecondHalf[c];
    state.m_nPartner = m_nPartner[c];
    state.m_strTitle = m_strTitle[c];
}

void CSearchStream::GetUnitInfo(RenderUnitInfo& info) const {
    info.m_strName = m_Unit.strName;
    info.m_nVideoStandard = m_Unit.nVideoStandard;
    info.m_nModelCode = m_Unit.nModelCode;
}

void CSearchStream::EndStream() {
    int expected = 1;
    // The exchange from 1 to 0 succeeds once per run, so the dialog gets a single message, and
    // none when the owner has already stopped the stream.
    if (m_bRun.compare_exchange_strong(expected, 0)) PostToMainDialog(WM_LIVE_SLOT_ENDED, 0, 0);
}

void CSearchStream::CloseClip() {
    // An open clip implies that m_pClips is set, since ProcessReply opens one only with a sink.
    if (!m_bClipOpen) return;
    m_pClips->CloseClip(0);
    m_bClipOpen = false;
}

bool CSearchStream::Wait(int ms) {
    return m_Thread.WaitFor(std::chrono::milliseconds(ms)) && m_bRun.load();
}

// The result tells the loop whether to pause before the next request. True also covers replies
// that bring nothing to store, such as a refusal or an unusable channel.
bool CSearchStream::ProcessReply(HttpError err, const HttpResponse& resp) {
    StreamFrameReply r;
    // Other transport errors pass this test when the headers are complete; the body is judged
    // further down by bodyOk.
    if (!resp.bHeadersComplete || err == HttpError::HeaderTooLarge || !ParseStreamFrameReply(resp.strHeaders, true, r)) {
        m_Screen.DrawStreamDateBar(LoadFormatted(IDS_NETWORK_FAILED), 0);
        return false;
    }
    // EndStream clears m_bRun, so the loop ends although the result is true.
    if (r.bRefused) {
        EndStream();
        return true;
    }
    if (r.bRetReconnect) {
        m_Cgi.QueryModelAndMode(m_Unit.strHost, m_Unit.nPort, m_State.m_Model);
        return true;
    }
    // This also guards the indexing below: c must lie within m_pChannelBuf, which has m_nChannels
    // entries.
    if (!r.nVideoMode || *r.nVideoMode < 0 || *r.nVideoMode >= m_nChannels) return true;
    const int ch = *r.nVideoMode;
    const auto c = static_cast<size_t>(ch);
    const uint16_t view = m_State.m_wViewMask.load();
    const uint16_t save = m_State.m_wSaveMask.load();
    // The range test comes before the shift because a partner can be -1, and shifting by a
    // negative count is undefined.
    auto bit = [](uint16_t mask, int n) { return n >= 0 && n < 16 && (mask >> n & 1) != 0; };
    // A body shorter or longer than announced is not used, even when the transfer reported no
    // error.
    const bool bodyOk = err == HttpError::None && resp.body.size() == r.nContentLength;
    bool emptyCell = false;
    int emptyPartner = -1;
    bool openClip = false;   // a saved channel (or its dual partner) got a valid field
    bool writeClip = false;  // and its body was read
    uint8_t status = 0;
    RecordTime time{};
    bool result = true;
    {
        std::lock_guard<std::mutex> lock(m_Queue.m_csFrameQueue);
        // Values from 128 mark a dual channel and the low four bits name its partner. On a
        // 16-channel unit, 133 for channel 1 gives partner 5; 131 for channel 3 names the channel
        // itself, which marks the second half.
        if (r.nSubInfo) {
            const int v = *r.nSubInfo;
            const int partner = v & 0x0F;
            bool dual = v >= 128;
            if (partner >= m_nChannels) dual = false;
            else if (dual) m_nPartner[c] = partner;
            m_bDual[c] = dual;
            m_bSecondHalf[c] = dual && partner == ch;
            m_nSubInfo = v;
        } else {
            // The partner index stays from an earlier reply, so it has meaning only together with
            // m_bDual, as in the tests below.
            m_bDual[c] = 0;
        }
        const std::string title = PlaybackTitle(r.title);
        // Stored before the status is looked at, so a reply without a picture still updates the
        // title.
        m_strTitle[c] = title;
        if (r.bRetOk && r.nStatus && r.time && r.nContentLength > 0) {
            m_byStatus[c] = static_cast<uint8_t>(*r.nStatus & 0xFF);
            // A lost channel that is not dual keeps its new status and title, but its field is
            // neither stored, queued nor recorded.
            if (!m_bDual[c] && (m_byStatus[c] & CHANNEL_VIDEO_LOSS)) return true;
            const DvrTime& t = *r.time;
            m_RecordTime = RecordTime{};
            m_RecordTime.wYear = static_cast<uint16_t>(t.nYear);
            m_RecordTime.wMonth = static_cast<uint16_t>(t.nMonth);
            m_RecordTime.wDay = static_cast<uint16_t>(t.nDay);
            m_RecordTime.wHour = static_cast<uint16_t>(t.nHour);
            m_RecordTime.wMinute = static_cast<uint16_t>(t.nMinute);
            m_RecordTime.wSecond = static_cast<uint16_t>(t.nSecond);
            time = m_RecordTime;
            status = m_byStatus[c];
            const int partner = m_nPartner[c];
            // A channel counts as shown when it is viewed and has a cell. A saved one needs
            // neither: its field is copied and recorded but not queued.
            const bool shown = bit(view, ch) && m_Screen.GetScreenPosition(ch) != -1;
            const bool partnerShown = m_bDual[c] && bit(view, partner) && m_Screen.GetScreenPosition(partner) != -1;
            const bool saved = bit(save, ch) || (m_bDual[c] && bit(save, partner));
            // Decided from the headers alone, so a clip may open on a reply whose body turns out
            // incomplete; writeClip waits for the body.
            openClip = saved && m_pClips;
            if (m_bRun.load() && m_State.HasMainWindow() && r.nContentLength <= kMaxPlaybackField &&
                (shown || partnerShown || saved)) {
                if (bodyOk) {
                    std::memcpy(m_pChannelBuf[c].get(), resp.body.data(), resp.body.size());
                    m_nFieldBytes[c] = r.nContentLength;
                    if (shown || partnerShown) {
                        m_Queue.Push(0, ch);
                        ++m_nQueued;
                    }
                    writeClip = openClip;
                } else {
                    // A bad body counts as a failed request only when the field was wanted;
                    // otherwise the result stays true.
                    result = false;
                }
            }
        } else {
            emptyCell = true;
            // In dual mode a viewed partner is emptied along with the channel.
            if (m_bDual[c] && bit(view, m_nPartner[c])) emptyPartner = m_nPartner[c];
        }
    }
    if (emptyCell) {
        // Drawn outside the frame lock: the screen takes its own.
        m_Screen.ClearCell(ch);
        m_Screen.DrawEmptyCell(ch, CHANNEL_NOT_RECORDING);
        if (emptyPartner >= 0) {
            m_Screen.ClearCell(emptyPartner);
            m_Screen.DrawEmptyCell(emptyPartner, CHANNEL_NOT_RECORDING);
        }
    }
    // The clip is written outside the frame lock: file writes must not hold up the render thread.
    if (openClip && !m_bClipOpen && m_pClips->OpenClip(0, m_nClipCounter, m_Unit.nVideoStandard, m_Unit.strName)) {
        // Counted up only after a successful open, so a failed one is tried again under the same
        // number with the next saved field.
        ++m_nClipCounter;
        m_bClipOpen = true;
    }
    // Written from the reply body, which belongs to this thread, and not from the channel buffer
    // that the frame lock guards.
    if (writeClip && m_bClipOpen)
        m_pClips->WriteClipField(0, ch, m_nSubInfo, resp.body.data(), static_cast<uint32_t>(resp.body.size()), status,
                                 time);
    return result;
}

void CSearchStream::SearchThreadProc() {
    if (!m_Commands.SendSearchCommand(m_strBase, m_strBaseTime, m_bRun)) {
        // A base time refused, or a unit that cannot be reached: the session ends.
        EndStream();
        return;
    }
    if (!m_Http.IsValid() || !CHttpClient::IsValidHost(m_Unit.strHost)) {
        EndStream();
        return;
    }
    HttpResponse resp;
    // The same response serves all requests, with room for the largest field set aside at the
    // start.
    resp.body.reserve(kMaxPlaybackField);
    const std::string watchdog = std::string(kCgiSearch) + "Watchdog";
    while (m_bRun.load() && m_Thread.ShouldRun()) {
        const bool playback = m_State.GetViewMode() == VIEW_REMOTE_PLAYBACK;
        const RemotePlayState play = m_State.m_nRemotePlayState.load();
        // This exit skips EndStream: m_bRun stays set and no message is posted. Outside playback
        // mode the stopped and paused states are ignored.
        if (playback && play == REMOTE_PLAY_STOPPED) break;
        if (playback && play == REMOTE_PLAY_PAUSED) {
            // The result is not used, so a failed watchdog does not end the session; the next one
            // follows after the wait.
            m_Commands.SendSearchCommand(m_strBase, watchdog, m_bRun);
            // Paced: a unit that answers at once is not asked back to back.
            if (!Wait(kWatchdogMs)) break;
            continue;
        }
        const int direction = play == REMOTE_PLAY_REVERSE ? 1 : 0;
        // Masks, speed and direction are read anew for each request, so a change by the operator
        // takes effect with the next field.
        const std::string target = MakeFieldCommand(m_State.m_wSaveMask.load(), m_State.m_wViewMask.load(),
                                                     m_Screen.GetVisibleChannelMask(), direction,
                                                     m_State.m_nRemoteSpeed.load());
        ++m_nFieldRequests;
        const HttpError err = m_Http.Get(m_Unit.strHost, m_Unit.nPort, target, resp);
        if (err == HttpError::Aborted) break;
        // Without a connection there is no reply to parse, so ProcessReply is skipped and no
        // failure text is drawn. A good reply is followed by the next request at once.
        if (err == HttpError::Connect || err == HttpError::BadAddress || !ProcessReply(err, resp)) {
            if (!Wait(kRetryMs)) break;
        }
    }
}

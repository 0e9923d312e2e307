/*
 * Fetches one unit's live fields over HTTP on a worker thread. LiveThreadProc walks the channels,
 * skips those that are neither saved nor visible, and hands each reply to ProcessLiveReply, which
 * updates the channel's state under the frame queue's lock and draws and records after releasing
 * it. The outcome steers the loop: a refusal or an abort ends the thread, a failure sets a pause
 * for the channel or the whole unit, and a success clears the pauses. StartLive sets the run flag
 * m_bRun before the thread exists; Stop, StopAndWait or EndStream clears it.
 */
#include "dvr/Downloader.h"

#include <algorithm>
#include <cstring>

#include "dvr/DvrModel.h"
#include "dvr/StreamFrameReply.h"
#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "platform/Messages.h"
#include "video/ChannelStatus.h"

void CLiveStreamHost::PostSlotEnded(int nSlot) {
    PostToMainDialog(WM_LIVE_SLOT_ENDED, static_cast<uintptr_t>(nSlot), 0);
}

HttpOptions CDownloader::StreamOptions() {
    HttpOptions o;
    o.nConnectTimeoutMs = kReceiveTimeoutMs;
    o.nReceiveTimeoutMs = kReceiveTimeoutMs;
    o.bKeepAlive = true;
    o.nMaxHeaderBytes = kMaxStreamHeaderText;
    o.nMaxBodyBytes = kMaxLiveField;
    return o;
}

// Model and channel count are read from m_Unit because unit has been moved from by then. This
// relies on m_Unit being declared before both members.
CDownloader::CDownloader(int nSite, int nSlot, DownloaderUnit unit, CLiveStreamHost& host, FrameQueue& queue,
                         CScreenTarget& screen, HttpOptions options)
    : m_Unit(std::move(unit)),
      m_nSite(nSite),
      m_nSlot(nSlot),
      m_nModel(m_Unit.m_nModelCode),
      m_Host(host),
      m_Queue(queue),
      m_Screen(screen),
      m_nChannels(ChannelsForModel(m_Unit.m_nModelCode)),
      m_Http(std::move(options)) {
    // -1 means no partner is known; the mask test in ProcessLiveReply answers false for it.
    m_nPartner.fill(-1);
    m_byStatus.fill(1);
    m_pChannelBuf.resize(static_cast<size_t>(m_nChannels));
    // Not zeroed: only the bytes of a field that was read are ever handed out.
    for (auto& buf : m_pChannelBuf) buf.reset(new uint8_t[kMaxLiveField]);
}

CDownloader::~CDownloader() { StopAndWait(); }

int CDownloader::StartLive() {
    // Set before the start, since a thread that found 0 here would leave its loop at once.
    m_bRun = 1;
    if (!m_Thread.Start([this] { LiveThreadProc(this); })) {
        m_bRun = 0;
        return 0;
    }
    return 1;
}

void CDownloader::Stop() { m_bRun = 0; }

void CDownloader::CloseHandles() { m_Http.Abort(); }

// The routine clears the flag before it aborts the request, so the thread finds itself stopped
// when Get returns. Without the abort the wait could last as long as the pending request's
// timeouts.
void CDownloader::StopAndWait() {
    m_Thread.Stop([this] {
        m_bRun = 0;
        m_Http.Abort();
    });
}

// The bound is m_nChannels because only that many buffers exist. A valid channel that has had no
// field yet gives a non-null pointer with length 0, so callers must go by the length.
const uint8_t* CDownloader::GetChannelField(int nChannel, uint32_t& nLength) const {
    nLength = 0;
    if (nChannel < 0 || nChannel >= m_nChannels) return nullptr;
    nLength = m_nFieldBytes[static_cast<size_t>(nChannel)];
    return m_pChannelBuf[static_cast<size_t>(nChannel)].get();
}

void CDownloader::GetChannelState(int nChannel, RenderChannelState& state) const {
    state = RenderChannelState{};
    // The state arrays have 16 entries whatever the model, hence the fixed bound. A channel
    // outside it gets the default state.
    if (nChannel < 0 || nChannel >= 16) return;
    auto c = static_cast<size_t>(nChannel);
    state.m_byStatus = m_byStatus[c];
    state.m_bDual = m_bDual[c];
    state.m_bSecondHalf = m_bSecondHalf[c];
    state.m_nPartner = m_nPartner[c];
    state.m_wVideoMode = m_wVideoMode[c];
    state.m_strTitle = m_strTitle[c];
}

void CDownloader::GetUnitInfo(RenderUnitInfo& info) const {
    info.m_strName = m_Unit.m_strName;
    info.m_nVideoStandard = m_Unit.m_nVideoStandard;
    info.m_nModelCode = m_Unit.m_nModelCode;
}

void CDownloader::EndStream() {
    // Only the thread that still finds the run flag set tells the main
    // dialog, so a client its owner stopped ends silently.
    int expected = 1;
    if (m_bRun.compare_exchange_strong(expected, 0)) m_Host.PostSlotEnded(m_nSlot);
}

// The pause doubles from 50 ms: 50, 100, 200, 400, 800, 1600, then 2000, where the cap replaces
// 3200. The first reply that does not fail resets it to 0 in LiveThreadProc.
bool CDownloader::Backoff() {
    // A dead or failing unit is asked again after a pause that grows to about
    // two seconds, instead of at once.
    int next = m_nBackoffMs.load() == 0 ? 50 : std::min(kMaxBackoffMs, m_nBackoffMs.load() * 2);
    m_nBackoffMs = next;
    return m_Thread.WaitFor(std::chrono::milliseconds(next));
}

// Only notes the earliest time for the next request and does not wait, so the loop can go on to
// the other channels.
void CDownloader::BackoffChannel(int ch) {
    int& ms = m_nChannelBackoffMs[static_cast<size_t>(ch)];
    ms = ms == 0 ? 50 : std::min(kMaxBackoffMs, ms * 2);
    m_ChannelRetryAt[static_cast<size_t>(ch)] = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

CDownloader::ReplyResult CDownloader::ProcessLiveReply(int ch, HttpError err, const HttpResponse& resp) {
    // Tested first, so an aborted request neither changes channel state nor draws an error.
    if (err == HttpError::Aborted) return REPLY_ABORTED;
    StreamFrameReply r;
    if (!resp.bHeadersComplete || err == HttpError::HeaderTooLarge ||
        !ParseStreamFrameReply(resp.strHeaders, false, r)) {
        m_Screen.DrawStreamDateBar(LoadFormatted(IDS_NETWORK_FAILED), 0);
        return REPLY_FAILED;
    }
    if (r.bRefused) return REPLY_REFUSED;

    const auto c = static_cast<size_t>(ch);
    const std::string name15 = m_Unit.m_strName.substr(0, 15);
    struct LossDraw {
        int nStatus;
    };
    // Two entries suffice: the no-picture step and the video-loss step below add at most one each.
    // They are collected under the lock and drawn after it is released.
    LossDraw draws[2];
    int nDraws = 0;
    std::string title;
    bool queued = false;
    bool openClip = false;   // a saved channel (or its dual partner) got a field with a time
    bool writeClip = false;  // and its body was read
    int subInfo = 0;
    uint8_t status = 0;
    RecordTime time{};
    ReplyResult result = REPLY_OK;
    const uint16_t viewMask = m_Host.GetViewMask(m_nSite, m_nSlot);
    const uint16_t saveMask = m_Host.GetSaveMask(m_nSite, m_nSlot);
    auto bit = [](uint16_t mask, int n) { return n >= 0 && n < 16 && (mask >> n & 1) != 0; };
    // The body counts only if it arrived without error and has exactly the length the reply
    // declared.
    bool bodyOk = err == HttpError::None && resp.body.size() == r.nContentLength;

    {
        std::lock_guard<std::mutex> lock(m_Queue.m_csFrameQueue);
        m_nContentLength[c] = r.nContentLength;

        if (r.nSubInfo) {
            // The low four bits are the partner channel, and 128 or more marks a dual field. For
            // example 131 (0x83) gives partner 3 and dual; if the request was for channel 3
            // itself, this is the second half.
            int v = *r.nSubInfo;
            int partner = v & 0x0F;
            bool dual = v >= 128;
            // A partner the unit does not have is not believed: the field is
            // taken as a single one, so nothing indexes a missing channel.
            if (partner >= m_nChannels) dual = false;
            else m_nPartner[c] = partner;
            m_bDual[c] = dual;
            m_bSecondHalf[c] = dual && partner == ch;
            subInfo = v;
        } else {
            // m_bSecondHalf and m_nPartner keep their earlier values, so m_bDual has to be tested
            // before m_bSecondHalf is relied on.
            m_bDual[c] = 0;
        }
        if (r.nVideoMode) {
            m_wVideoMode[c] = static_cast<uint16_t>(*r.nVideoMode);
            // With bit 0x1000 set, bits 8 to 11 name the partner: 0x1500 gives channel 5. The
            // channel itself or one the unit lacks is ignored.
            if (m_wVideoMode[c] & 0x1000) {
                int partner = (m_wVideoMode[c] >> 8) & 0x0F;
                if (partner != ch && partner < m_nChannels) m_nPartner[c] = partner;
            }
        }
        if (r.nStatus) {
            int s = *r.nStatus;
            // The second half has its status in the other nibble, so the two are swapped: 0x12 is
            // stored as 0x21.
            if (m_bDual[c] && m_bSecondHalf[c])
                m_byStatus[c] = static_cast<uint8_t>(((s & 0x0F) << 4) | ((s & 0xF0) >> 4));
            else
                m_byStatus[c] = static_cast<uint8_t>(s & 0xFF);
        }
        m_strTitle[c] = LiveTitle(r.title);
        title = m_strTitle[c];

        // Each half has its own mode bits: the second half of a dual field uses 0x4000 and 0x0080,
        // anything else 0x2000 and 0x0040. A mode of 0x4000 therefore means no picture for the
        // second half only.
        const bool right = m_bDual[c] && m_bSecondHalf[c];
        const uint16_t vm = m_wVideoMode[c];
        const bool noPicture = (vm & (right ? 0x4000 : 0x2000)) != 0;
        const bool covert = (vm & (right ? 0x0080 : 0x0040)) != 0;
        if (noPicture) {
            if ((m_byStatus[c] & CHANNEL_VIDEO_LOSS) || covert) m_byStatus[c] = CHANNEL_BLANK;
            else if ((m_byStatus[c] & CHANNEL_RECORD_BITS) == 0) m_byStatus[c] = CHANNEL_NOT_RECORDING;
            draws[nDraws++] = {m_byStatus[c]};
        }
        bool proceed = true;
        if (m_byStatus[c] & CHANNEL_VIDEO_LOSS) {
            draws[nDraws++] = {covert ? CHANNEL_BLANK : CHANNEL_VIDEO_LOSS};
            proceed = false;
        }
        // A missing time or a length outside 1 to kMaxLiveField leaves the buffer alone but still
        // counts as REPLY_OK, so the channel is not paused. The upper limit also keeps the copy
        // below inside the buffer.
        if (proceed && (!r.time || r.nContentLength < 1 || r.nContentLength > kMaxLiveField)) proceed = false;
        if (proceed) {
            const DvrTime& t = *r.time;
            // One time serves the whole unit: the last accepted reply of any channel overwrites
            // it.
            m_RecordTime = RecordTime{};
            m_RecordTime.wYear = static_cast<uint16_t>(t.nYear);
            m_RecordTime.wMonth = static_cast<uint16_t>(t.nMonth);
            m_RecordTime.wDay = static_cast<uint16_t>(t.nDay);
            m_RecordTime.wHour = static_cast<uint16_t>(t.nHour);
            m_RecordTime.wMinute = static_cast<uint16_t>(t.nMinute);
            m_RecordTime.wSecond = static_cast<uint16_t>(t.nSecond);
            time = m_RecordTime;
            const int partner = m_nPartner[c];
            openClip = bit(saveMask, ch) || (m_bDual[c] && bit(saveMask, partner));
            status = m_byStatus[c];
        }
        if (proceed && m_bRun.load() == 1 && m_Host.HasMainWindow()) {
            // A bad body leaves the previous field and its length in place, and the failed result
            // makes the loop pause this channel.
            if (!bodyOk) {
                result = REPLY_FAILED;
            } else {
                std::memcpy(m_pChannelBuf[c].get(), resp.body.data(), resp.body.size());
                m_nFieldBytes[c] = r.nContentLength;
                const int partner = m_nPartner[c];
                // A field is queued if its channel or its partner is viewed and has a screen cell,
                // but the entry always names the requested channel.
                if ((bit(viewMask, ch) && m_Screen.GetUnitScreenPosition(m_nSlot, ch) != -1) ||
                    (bit(viewMask, partner) && m_Screen.GetUnitScreenPosition(m_nSlot, partner) != -1)) {
                    m_Queue.Push(m_nSlot, ch);
                    queued = true;
                }
                writeClip = openClip;
            }
        }
    }
    for (int i = 0; i < nDraws; ++i) m_Screen.DrawLossCell(m_nSlot, ch, draws[i].nStatus, name15, title);
    if (queued) ++m_nQueued;
    // One clip serves all channels of the slot and stays open until the thread ends. The counter
    // advances only on success, so a failed open is tried again with the same number at the next
    // saved field.
    if (openClip && !m_bClipOpen &&
        m_Host.OpenClip(m_nSlot, m_nClipCounter, m_Unit.m_nVideoStandard, m_Unit.m_strName)) {
        ++m_nClipCounter;
        m_bClipOpen = true;
    }
    if (writeClip && m_bClipOpen) {
        // Written from the reply body, which belongs to this thread, so the frame lock is not
        // needed.
        m_Host.WriteClipField(m_nSlot, ch, subInfo, resp.body.data(), static_cast<uint32_t>(resp.body.size()),
                              status, time);
    }
    return result;
}

void CDownloader::LiveThreadProc(CDownloader* pThis) {
    CDownloader& d = *pThis;
    const DownloaderUnit& unit = d.m_Unit;
    // No session or connection can be had: the stream fails at once.
    if (!d.m_Http.IsValid() || !CHttpClient::IsValidHost(unit.m_strHost) || unit.m_nPort < 1 || unit.m_nPort > 65535) {
        d.EndStream();
        return;
    }
    HttpResponse resp;
    resp.body.reserve(kMaxLiveField);
    std::string target;
    using Clock = std::chrono::steady_clock;
    while (d.m_bRun.load() && d.m_Thread.ShouldRun()) {
        bool sent = false;
        Clock::time_point soonest = Clock::time_point::max();
        for (int ch = 0; ch < d.m_nChannels; ++ch) {
            if (!d.m_bRun.load() || !d.m_Thread.ShouldRun()) break;
            // While images are being fetched no request goes out; the 1 ms wait per channel keeps
            // the loop from spinning.
            if (d.m_Host.IsFetchingImages()) {
                d.m_Thread.WaitFor(std::chrono::milliseconds(1));
                continue;
            }
            const uint16_t view = d.m_Host.GetViewMask(d.m_nSite, d.m_nSlot);
            const uint16_t save = d.m_Host.GetSaveMask(d.m_nSite, d.m_nSlot);
            // A saved channel is fetched even when no cell shows it; a channel that is only viewed
            // needs a cell.
            const bool wanted = (save >> ch & 1) ||
                                ((view >> ch & 1) && d.m_Screen.GetUnitScreenPosition(d.m_nSlot, ch) != -1);
            if (!wanted) {
                d.m_Thread.WaitFor(std::chrono::milliseconds(1));
                continue;
            }
            const Clock::time_point retryAt = d.m_ChannelRetryAt[static_cast<size_t>(ch)];
            if (Clock::now() < retryAt) {
                soonest = std::min(soonest, retryAt);
                continue;
            }
            sent = true;
            target = "/cgi-bin/live-cgi?Ch:" + std::to_string(ch);
            ++d.m_nRequests;
            HttpError err = d.m_Http.Get(unit.m_strHost, unit.m_nPort, target, resp);
            ReplyResult result = d.ProcessLiveReply(ch, err, resp);
            // Jumps past EndStream, so no end message is posted, but still reaches the clip close
            // at done.
            if (result == REPLY_ABORTED) goto done;  // sticky: no request can follow
            if (result == REPLY_REFUSED) {
                d.EndStream();
                goto done;
            }
            if (result == REPLY_FAILED) {
                // A unit that cannot be reached at all pauses as a whole.
                if (err == HttpError::Connect) {
                    // Leaves only the channel loop; the outer condition then decides whether the
                    // thread goes on.
                    if (!d.Backoff()) break;
                } else {
                    d.BackoffChannel(ch);
                }
            } else {
                d.m_nBackoffMs = 0;
                d.m_nChannelBackoffMs[static_cast<size_t>(ch)] = 0;
            }
        }
        // Every wanted channel is pausing: wait for the first one (briefly,
        // so that mask changes still apply soon).
        if (!sent && soonest != Clock::time_point::max()) {
            // The retry time may have passed by now, which makes the wait negative, hence the test
            // below. The added millisecond makes up for the cast rounding down: 37.6 ms becomes
            // 37, then 38.
            auto wait = std::min<Clock::duration>(soonest - Clock::now(), std::chrono::milliseconds(100));
            if (wait > Clock::duration::zero())
                d.m_Thread.WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(wait) +
                                   std::chrono::milliseconds(1));
        }
    }
done:
    if (d.m_bClipOpen) {
        d.m_Host.CloseClip(d.m_nSlot);
        d.m_bClipOpen = false;
    }
}

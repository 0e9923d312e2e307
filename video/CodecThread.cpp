#include "video/CodecThread.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "video/ChannelStatus.h"
#include "video/WaveletCodec.h"

namespace {

constexpr auto kIdleSleep = std::chrono::milliseconds(5);

bool HasBit(uint16_t wMask, int nBit) {
    return nBit >= 0 && nBit < 16 && (wMask >> nBit) & 1u;
}

std::string First15(const std::string& s) {
    return s.size() > 15 ? s.substr(0, 15) : s;
}

}  // namespace

CCodecThread::CCodecThread(CRenderHost& host, FrameQueue& queue, CScreenTarget& screen, FieldDecoder decode)
    : m_Host(host),
      m_Queue(queue),
      m_Screen(screen),
      m_Decode(std::move(decode)),
      m_DecodeBuffer(WAVELET_OUTPUT_VALUES, 0),
      m_FieldCopy(CHANNEL_BUFFER_SIZE, 0) {}

CCodecThread::~CCodecThread() {
    KillCodecThread();
}

int CCodecThread::StartCodecThread() {
    if (m_Thread.IsRunning()) return 0;
    {
        std::lock_guard<std::mutex> lock(m_Queue.m_csFrameQueue);
        m_Queue.Reset();
    }
    return m_Thread.Start([this] { CodecThreadProc(this); }) ? 1 : 0;
}

void CCodecThread::KillCodecThread() {
    if (!m_Thread.Joinable()) return;
    m_Host.ClearConnected();
    m_Thread.Stop();
}

bool CCodecThread::Sleep5() {
    return m_Thread.WaitFor(kIdleSleep);
}

bool CCodecThread::ShouldEnd() const {
    return !m_Thread.ShouldRun() || !m_Host.IsConnected();
}

void CCodecThread::CodecThreadProc(CCodecThread* pThis) {
    CCodecThread& t = *pThis;
    for (;;) {
        // The remote-setup still fetch owns the units' streams while it runs;
        // entries stay queued and are drawn after it.
        while (t.m_Host.IsFetchingImages()) {
            if (!t.Sleep5()) return;
        }
        if (t.ShouldEnd()) return;

        FrameEntry entry;
        bool bTaken = false;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(t.m_Queue.m_csFrameQueue);
                bTaken = t.m_Queue.Take(entry);
            }
            if (bTaken || t.m_Host.IsFetchingImages() || t.ShouldEnd()) break;
            if (!t.Sleep5()) return;
        }
        if (!bTaken) {
            if (t.m_Host.IsFetchingImages() && !t.ShouldEnd()) continue;
            return;
        }
        if (!t.m_Host.HasMainWindow()) return;

        t.RenderEntry(entry);
        if (t.ShouldEnd()) return;
    }
}

int CCodecThread::RenderEntry(const FrameEntry& entry) {
    const int nViewMode = m_Host.GetViewMode();
    if (nViewMode != VIEW_REMOTE_PLAYBACK && nViewMode != VIEW_LIVE) return 0;
    const int nChannel = entry.nChannel;
    if (nChannel < 0 || nChannel >= STREAM_CHANNELS) return 0;
    // Remote playback entries always come from slot 0.
    const int nSlot = nViewMode == VIEW_LIVE ? entry.nSlot : 0;
    if (nSlot < 0 || nSlot >= STREAM_CHANNELS) return 0;

    RenderChannelState st;
    RenderChannelState partnerSt;
    RenderUnitInfo unit;
    RecordTime time;
    int nResult = 0;
    bool bStillRuns = false;
    int nPal = 0;
    int nModel = 0;
    uint32_t nCopied = 0;
    CRenderSource* pSource = nullptr;
    // The field and the client's values are copied within one hold of the
    // frame lock, and the decode runs on the copy after it is released: a
    // stream thread never waits for a decode, and a field being replaced is
    // never decoded. The codec lock is then taken alone, so the lock order
    // (frame lock before codec lock) cannot be broken.
    {
        std::lock_guard<std::mutex> lock(m_Queue.m_csFrameQueue);
        pSource = m_Host.IsConnected() ? m_Host.GetStreamSlot(nSlot) : nullptr;
        if (!pSource || !pSource->IsRunning()) return 0;
        pSource->GetChannelState(nChannel, st);
        if (st.m_nPartner >= 0 && st.m_nPartner < STREAM_CHANNELS) pSource->GetChannelState(st.m_nPartner, partnerSt);
        time = pSource->GetRecordTime();
        if (nViewMode == VIEW_LIVE) {
            pSource->GetUnitInfo(unit);
            nPal = unit.m_nVideoStandard != 0;
            nModel = unit.m_nModelCode;
        } else {
            nPal = m_Host.GetVideoStandard() != 0;
            nModel = m_Host.GetModelCode();
        }
        uint32_t nLength = 0;
        const uint8_t* pField = pSource->GetChannelField(nChannel, nLength);
        // A length the client did not accept never reaches the decoder.
        if (pField && nLength >= 1 && nLength <= CHANNEL_BUFFER_SIZE) {
            std::memcpy(m_FieldCopy.data(), pField, nLength);
            nCopied = nLength;
        }
    }
    if (nCopied) {
        nResult = m_Decode(m_FieldCopy.data(), static_cast<int>(nCopied), m_DecodeBuffer.data(), nPal, nModel);
        ++m_nDecoded;
        // Whether the client still ran after the decode. pSource is only
        // compared until the slot is seen to still hold it: it may have been
        // deleted meanwhile.
        std::lock_guard<std::mutex> lock(m_Queue.m_csFrameQueue);
        bStillRuns = m_Host.GetStreamSlot(nSlot) == pSource && pSource->IsRunning();
    }
    // A failed decode draws nothing: the cell keeps its previous picture.
    if (nResult != 1 || !bStillRuns || !m_Host.HasMainWindow()) return 0;

    const int bRight = st.m_bSecondHalf ? 1 : 0;
    const int nStatus = st.m_byStatus;
    const int nPartner = st.m_nPartner;
    const bool bPartnerValid = nPartner >= 0 && nPartner < STREAM_CHANNELS;
    int nDrawn = 0;
    if (nViewMode == VIEW_LIVE) {
        const uint16_t wMask = m_Host.GetLiveViewMask(nSlot);
        const std::string strName = First15(unit.m_strName);
        m_Screen.SetImageFormat(nModel, nPal);
        if (HasBit(wMask, nChannel) && !HasBit(st.m_wVideoMode, 13 + bRight)) {
            m_Screen.DrawLiveFrame(nSlot, nChannel, time, nStatus & CHANNEL_OWN_BITS, strName, st.m_bDual, bRight,
                                   st.m_strTitle, m_DecodeBuffer.data());
            ++nDrawn;
        }
        // The partner is skipped on its own video-loss bit (high nibble), as in
        // remote playback; its recording bit says nothing about its picture.
        if (st.m_bDual && bPartnerValid && !HasBit(st.m_wVideoMode, 14 - bRight) && HasBit(wMask, nPartner) &&
            !(nStatus & CHANNEL_PARTNER_VIDEO_LOSS)) {
            m_Screen.DrawLiveFrame(nSlot, nPartner, time, nStatus >> 4, strName, 1, 1 - bRight, partnerSt.m_strTitle,
                                   m_DecodeBuffer.data());
            ++nDrawn;
        }
    } else {
        const uint16_t wMask = m_Host.GetViewMask();
        if (HasBit(wMask, nChannel) && !(nStatus & CHANNEL_VIDEO_LOSS)) {
            m_Screen.DrawStreamFrame(nChannel, time, nStatus & CHANNEL_OWN_BITS, st.m_bDual, bRight, st.m_strTitle,
                                     m_DecodeBuffer.data());
            ++nDrawn;
        }
        if (st.m_bDual && bPartnerValid && !(nStatus & CHANNEL_PARTNER_VIDEO_LOSS)) {
            m_Screen.DrawStreamFrame(nPartner, time, nStatus >> 4, 1, 1 - bRight, partnerSt.m_strTitle,
                                     m_DecodeBuffer.data());
            ++nDrawn;
        }
    }
    m_nDrawn += nDrawn;
    return nDrawn;
}

#pragma once
// What the render thread reads of one stream slot (the stream client of a
// live unit, or of the remote-playback session in slot 0). Every call except
// IsRunning is made with the frame queue's m_csFrameQueue held, so an
// implementation reads its buffers and values without further locking; the
// client writes them under the same lock.
#include <cstdint>
#include <string>

#include "video/RecordTime.h"

constexpr int STREAM_CHANNELS = 16;
constexpr uint32_t CHANNEL_BUFFER_SIZE = 65536;

// One channel's values from its last reply.
struct RenderChannelState {
    uint8_t m_byStatus = 1;     // ChannelStatus: own in the low nibble, the dual partner's in the high nibble
    int m_bDual = 0;            // the field carries two channels side by side
    int m_bSecondHalf = 0;      // this channel is the field's right half
    int m_nPartner = -1;        // the other channel of a dual field
    uint16_t m_wVideoMode = 0;  // live VideoMode word (bit 13/14: first/second half has no picture)
    std::string m_strTitle;     // camera title as received; a trailing CR is not shown
};

// The unit values the render thread needs (from the client's copy of the unit).
struct RenderUnitInfo {
    std::string m_strName;
    int m_nVideoStandard = 0;  // 0 NTSC, else PAL
    int m_nModelCode = 0;      // DVR model code (900, 910, 920, 1600, 1610, ...)
};

class CRenderSource {
public:
    virtual ~CRenderSource() = default;

    // m_bRun: the stream is to run. May be called without the lock, so an
    // implementation keeps the flag atomic.
    virtual bool IsRunning() const = 0;
    // The channel's last field (m_pChannelBuf[ch]) and its length
    // (m_nContentLength[ch]); nullptr when the channel has no buffer.
    virtual const uint8_t* GetChannelField(int nChannel, uint32_t& nLength) const = 0;
    // The channel's reply values (0..15).
    virtual void GetChannelState(int nChannel, RenderChannelState& state) const = 0;
    // m_RecordTime: recording time of the last field accepted.
    virtual RecordTime GetRecordTime() const = 0;
    // Name, video standard and model code of the unit.
    virtual void GetUnitInfo(RenderUnitInfo& info) const = 0;
};

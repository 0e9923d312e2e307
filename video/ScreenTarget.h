#pragma once
// The video screen as the threads that draw into it see it: the render
// thread, the stream clients and the recorded-video workers call these, the
// screen window (CVideoScreen) implements them. Every operation takes the
// screen lock itself and may be called from any thread; it does nothing when
// the window does not exist or the channel has no cell.
//
// Pictures are 32-bit values 0x00RRGGBB, bottom row first, in the size set by
// SetImageFormat (680 or 704 wide, 236 or 281 high). Each caller passes the
// picture it decoded into its own buffer; nullptr means the screen's decode
// buffer (GetDecodeBuffer).
#include <cstdint>
#include <string>

#include "video/RecordTime.h"

class CScreenTarget {
public:
    virtual ~CScreenTarget() = default;

    // Cells shown: 1, 4, 9, 16, 36 or 64.
    virtual int GetDivision() const = 0;
    // Live map: the cell of (unit slot, channel), or -1.
    virtual int GetUnitScreenPosition(int nSlot, int nChannel) const = 0;
    // Playback map: the cell of a channel, or -1 (in remote playback also -1
    // when its bit of the view mask is clear).
    virtual int GetScreenPosition(int nChannel) const = 0;
    // Bit c for each channel whose playback cell is shown (view mask not applied).
    virtual uint16_t GetVisibleChannelMask() const = 0;
    // Picture width 680 for models 1600 and 900, else 704; height 281 with the PAL flag, else 236.
    virtual void SetImageFormat(int nModelCode, int bPal) = 0;

    virtual void DrawLiveFrame(int nSlot, int nChannel, const RecordTime& time, int nStatus,
                               const std::string& strUnitName, int bDual, int bRight, const std::string& strTitle,
                               const uint32_t* pPicture) = 0;
    virtual void DrawStreamFrame(int nChannel, const RecordTime& time, int nStatus, int bDual, int bRight,
                                 const std::string& strTitle, const uint32_t* pPicture) = 0;
    // strTime: "%04d/%02d/%02d   %02d:%02d:%02d"; shown in the "Date Type" order.
    virtual void DrawPlaybackFrame(int nChannel, const std::string& strTime, int nStatus, int bDual, int bRight,
                                   const uint32_t* pPicture, const std::string& strTitle) = 0;
    // Live cell without a picture: black, the logo, title, unit name and status label.
    virtual void DrawLossCell(int nSlot, int nChannel, int nStatus, const std::string& strUnitName,
                              const std::string& strTitle) = 0;
    // Remote-playback cell without a picture.
    virtual void DrawEmptyCell(int nChannel, int nStatus) = 0;
    // Fills the channel's inner cell black (playback map).
    virtual void ClearCell(int nChannel) = 0;
    // The date strip in red with a message ("Network failed"); with bTextOnly
    // the text alone, otherwise the last date, " - " and the text.
    virtual void DrawStreamDateBar(const std::string& strText, int bTextOnly) = 0;
    // The picture over the whole client area.
    virtual void DrawLocalFrame(int bDual, int bRight, const uint32_t* pPicture) = 0;
    // Search results: the picture into result cell nIndex, and the changed blocks framed over it.
    virtual void DrawThumbnail(int bDual, int bRight, int nIndex, const uint32_t* pPicture) = 0;
    virtual void DrawMotionBlocks(int bDual, int bRight, int nIndex, int nBlockWidth, int nBlockHeight,
                                  const uint8_t* pBlockMap) = 0;

    // Picture buffers of 704 x 281 values: the channel pictures (0..15) and the decode buffer.
    virtual uint32_t* GetCellImage(int nChannel) = 0;
    virtual uint32_t* GetDecodeBuffer() = 0;
};

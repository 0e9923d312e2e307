#pragma once
// What the playback engine needs of the main dialog: its playback members, the
// decoder, the screen and a way to show a message box. The main dialog
// implements it; the engine never touches a window itself.
#include <cstdint>
#include <string>

#include "platform/MessageIcon.h"
#include "platform/PlayState.h"
#include "platform/StringIds.h"
#include "platform/ViewFacts.h"
#include "recorded/SearchHit.h"

class IPlaybackScreen;

// The message-box string ids the engine reports (IDS_CLIP_NOT_DOWNLOADED,
// IDS_CANNOT_PLAY_MEDIA, IDS_BROKEN_WATERMARK, IDS_ERROR_WRITING_FILE) are in
// platform/StringIds.h.

// The play state and view mode are read through the shared IViewFacts.
class IPlaybackOwner : public virtual IViewFacts {
public:
    virtual ~IPlaybackOwner() = default;

    // m_nPlayState.
    virtual void SetPlayState(PlayState state) = 0;
    // m_nRemoteSpeed, -5..+5.
    virtual int GetRemoteSpeed() const = 0;
    // m_bAutoRepeat.
    virtual bool IsAutoRepeat() const = 0;
    // m_nViewMode (local file, raw-disk log).
    virtual void SetViewMode(ViewMode mode) = 0;
    // m_bSearchMode.
    virtual void SetSearchMode(bool on) = 0;
    // m_PositionSlider, 0..100; safe from any thread.
    virtual void SetPositionSlider(int pos) = 0;
    virtual bool IsPositionSliderDragging() const = 0;
    // Entry of m_SearchHitArray; false when there is none.
    virtual bool GetSearchHit(int index, SearchHit& out) const = 0;
    // m_bWatermark, m_wPlaybackSaveMask, GetFullPath().
    virtual bool IsWatermarkOn() const = 0;
    virtual uint16_t GetPlaybackSaveMask() const = 0;
    virtual std::string GetFullPath() const = 0;

    virtual IPlaybackScreen* GetScreen() = 0;
    // One field decode (CWaveletCodec::DecodeField), made under the codec lock
    // and only around the call. Returns 1 when a picture was written.
    virtual int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode, int outputMode) = 0;

    // A message box (string id, icon, text for a %s) shown by the main dialog on
    // its own thread; the caller does not wait for it.
    virtual void ShowMessageBox(int stringId, MessageIcon icon, const std::string& arg) = 0;
};

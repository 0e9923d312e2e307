#pragma once
// Records the saved channels of each live stream, and of the remote playback
// stream in slot 0, into clip files, one clip per stream thread at a time,
// through the clip writer the recorded side uses too. Called from the stream
// threads (each touches only its slot).
// The file is made when the first saved field with a time arrives; 40,000
// records roll over to the next clip; the watermark option is latched when
// a clip opens; the unit name is made safe before it becomes part of a path;
// a write error is reported once per clip to the handler, which posts it to
// the window (a stream thread never shows anything).
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "app/MainDialogState.h"
#include "dvr/LiveSlots.h"
#include "recorded/ClipWriter.h"
#include "video/RecordTime.h"

class CLiveClipRecorder : public ILiveClipSink {
public:
    // The unit's live save mask and model code by slot.
    using SlotValue = std::function<int(int nSlot)>;
    CLiveClipRecorder(CMainDialogState& state, SlotValue saveMask, SlotValue modelCode);
    ~CLiveClipRecorder() override;

    void SetWriteErrorHandler(std::function<void(const std::string& strPath)> fn) { m_fnWriteError = std::move(fn); }

    bool OpenClip(int nSlot, int nCounter, int nVideoStandard, const std::string& strUnitName) override;
    void WriteClipField(int nSlot, int nChannel, int nSubInfo, const uint8_t* pField, uint32_t nBytes,
                        uint8_t byStatus, const RecordTime& time) override;
    void CloseClip(int nSlot) override;

    // Letters, digits, blank, '-', '_' and '.' are kept (no leading '.'),
    // everything else becomes '_'; at most 64 bytes; empty gives "Unit".
    static std::string SafeUnitName(const std::string& strName);
    // The which byte of a record: 1 for a single field; for a dual one
    // 3 both saved, 1 own saved, 2 partner saved, else 0 (the playback's
    // channel is its requested one, so one rule serves both roads).
    static uint8_t LiveWhich(int nChannel, int nSubInfo, uint16_t wSaveMask);

    // For tests: the clip open in a slot and its records.
    std::string ClipPath(int nSlot) const;
    uint32_t ClipRecords(int nSlot) const;

private:
    struct Clip {
        mutable std::mutex cs;
        CClipWriter writer;
        bool bWanted = false;  // OpenClip came; the file waits for a field with a time
        int nCounter = 0;
        bool bPal = false;
        bool bWatermark = false;  // latched when the file opened
        bool bErrorReported = false;
        // Opened by the remote playback: its save mask and model are the dialog's.
        bool bPlayback = false;
        int nPlaybackModel = 0;
        std::string strName;
        std::string strLastPath;
    };
    bool OpenFile(int nSlot, Clip& c, const std::string& strTimeText);
    void FinishFile(int nSlot, Clip& c);
    uint16_t SaveMaskOf(int nSlot, const Clip& c) const;

    CMainDialogState& m_State;
    SlotValue m_fnSaveMask;
    SlotValue m_fnModel;
    std::function<void(const std::string&)> m_fnWriteError;
    std::array<Clip, 16> m_Clips;
};

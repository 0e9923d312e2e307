/*
 * Gives a stream client fixed answers about the main dialog and counts the calls it makes back. A
 * test changes the masks and flags while the client runs, so they and the counters are atomics.
 * Clips are never written: opening one succeeds and the later calls are only counted.
 */
#pragma once
// The main dialog as a stream client sees it, with settable masks, and a
// record of the slot-ended messages and clip calls.
#include <atomic>
#include <mutex>
#include <vector>

#include "dvr/Downloader.h"

class CFakeStreamHost : public CLiveStreamHost {
public:
    std::atomic<uint16_t> m_wView{0xFFFF};
    std::atomic<uint16_t> m_wSave{0};
    std::atomic<bool> m_bFetching{false};
    std::atomic<bool> m_bWindow{true};
    std::atomic<int> m_nSlotEnded{0};
    std::atomic<int> m_nClipOpens{0};
    std::atomic<int> m_nClipWrites{0};
    std::atomic<int> m_nClipCloses{0};

    uint16_t GetViewMask(int, int) const override { return m_wView; }
    uint16_t GetSaveMask(int, int) const override { return m_wSave; }
    bool IsFetchingImages() const override { return m_bFetching; }
    bool HasMainWindow() const override { return m_bWindow; }
    ViewMode GetViewMode() const override { return VIEW_LIVE; }
    PlayState GetPlayState() const override { return PLAY_STOPPED; }
    bool IsConnected() const override { return true; }
    // This overload without arguments is fixed and does not follow m_wView; only the one with two
    // arguments does.
    uint16_t GetViewMask() const override { return 0xFFFF; }
    int GetModelCode() const override { return 1610; }
    void PostSlotEnded(int nSlot) override {
        ++m_nSlotEnded;
        // The base class still gets the call, so counting does not replace its own handling.
        CLiveStreamHost::PostSlotEnded(nSlot);
    }
    bool OpenClip(int, int, int, const std::string&) override {
        ++m_nClipOpens;
        return true;
    }
    void WriteClipField(int, int, int, const uint8_t*, uint32_t, uint8_t, const RecordTime&) override {
        ++m_nClipWrites;
    }
    void CloseClip(int) override { ++m_nClipCloses; }
};

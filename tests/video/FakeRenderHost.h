/*
 * Feeds the render thread from memory with mostly fixed answers. The host hands out a source by
 * slot index, and the source hands out a pointer into m_Fields with its size and makes up the
 * status, title and unit name. Neither class locks, so whoever fills slots and fields must not
 * change them while the thread may be reading.
 */
#pragma once
// A live unit holding one compressed field per channel, and the main dialog
// as the render thread sees it: every channel of every slot shown, all live.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "video/CodecThread.h"

class FieldSource : public CRenderSource {
public:
    bool IsRunning() const override { return m_bRun.load(); }
    // An empty vector gives length 0 and possibly a null pointer. Refilling a vector can move its
    // bytes and leave an earlier pointer dangling.
    const uint8_t* GetChannelField(int ch, uint32_t& n) const override {
        n = static_cast<uint32_t>(m_Fields[ch].size());
        return m_Fields[ch].data();
    }
    void GetChannelState(int ch, RenderChannelState& st) const override {
        // Clears what the caller's struct still held, so one struct can be used for several
        // channels in turn.
        st = RenderChannelState{};
        st.m_byStatus = 0x01;
        // Channel 0 gets "Cam 1" and a closing CR.
        st.m_strTitle = m_strTitlePrefix + std::to_string(ch + 1) + "\r";
    }
    RecordTime GetRecordTime() const override { return RecordTime{2024, 3, 0, 5, 7, 8, 9, 0}; }
    void GetUnitInfo(RenderUnitInfo& info) const override {
        info.m_strName = "Unit " + std::to_string(m_nSlot);
        info.m_nModelCode = 1610;
        info.m_nVideoStandard = 1;
    }
    std::atomic<bool> m_bRun{true};
    int m_nSlot = 0;
    std::string m_strTitlePrefix = "Cam ";
    std::array<std::vector<uint8_t>, 16> m_Fields;
};

class FakeRenderHost : public CRenderHost {
public:
    bool IsConnected() const override { return m_bConnected.load(); }
    void ClearConnected() override { m_bConnected = false; }
    bool IsFetchingImages() const override { return false; }
    ViewMode GetViewMode() const override { return VIEW_LIVE; }
    PlayState GetPlayState() const override { return PLAY_STOPPED; }
    bool HasMainWindow() const override { return true; }
    CRenderSource* GetStreamSlot(int n) const override { return m_pSlots[n]; }
    uint16_t GetLiveViewMask(int) const override { return 0xFFFF; }
    int GetVideoStandard() const override { return 1; }
    int GetModelCode() const override { return 1610; }
    uint16_t GetViewMask() const override { return 0xFFFF; }
    std::atomic<bool> m_bConnected{true};
    std::array<CRenderSource*, 16> m_pSlots{};
};

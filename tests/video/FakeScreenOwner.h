/*
 * Answers the screen from public members and stores the focus and selection that the screen sets,
 * so a test can arrange the dialog's state and read the outcome back. The scalar members are
 * atomic and may be changed while another thread reads them. m_Units is a plain vector and must be
 * filled before that.
 */
#pragma once
#include <atomic>
#include <vector>

#include "video/ScreenOwner.h"

// A main dialog as the screen sees it, with plain settable values.
class FakeScreenOwner : public CScreenOwner {
public:
    bool HasMainWindow() const override { return m_bWindow; }
    ViewMode GetViewMode() const override { return static_cast<ViewMode>(m_nViewMode.load()); }
    PlayState GetPlayState() const override { return static_cast<PlayState>(m_nPlayState.load()); }
    bool IsFetchingImages() const override { return false; }
    bool IsConnected() const override { return m_bConnected; }
    uint16_t GetViewMask() const override { return m_wViewMask; }
    int GetModelCode() const override { return m_nModelCode; }
    int GetDateType() const override { return m_nDateType; }
    int GetChannelCapacity() const override { return m_nCapacity; }
    int GetFocusUnit() const override { return m_nFocusUnit; }
    int GetFocusChannel() const override { return m_nFocusChannel; }
    void SetFocus(int u, int ch) override {
        m_nFocusUnit = u;
        m_nFocusChannel = ch;
    }
    void SetSelectedUnit(int u) override { m_nSelectedUnit = u; }
    void SetSelectedChannel(int ch) override { m_nSelectedChannel = ch; }
    int GetLiveUnitCount() const override { return static_cast<int>(m_Units.size()); }
    // There is no range check, so u must lie between 0 and GetLiveUnitCount() - 1.
    LiveUnitView GetLiveUnit(int u) const override { return m_Units[u]; }

    std::atomic<bool> m_bWindow{true};
    std::atomic<int> m_nViewMode{2};
    std::atomic<int> m_nPlayState{0};
    std::atomic<bool> m_bConnected{true};
    std::atomic<uint16_t> m_wViewMask{0xFFFF};
    std::atomic<int> m_nModelCode{1610};
    std::atomic<int> m_nDateType{0};
    std::atomic<int> m_nCapacity{16};
    std::atomic<int> m_nFocusUnit{0}, m_nFocusChannel{0};
    // -1 means nothing has been selected yet, since 0 is a real unit and a real channel.
    std::atomic<int> m_nSelectedUnit{-1}, m_nSelectedChannel{-1};
    std::vector<LiveUnitView> m_Units;
};

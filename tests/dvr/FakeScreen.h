/*
 * Lets a stream client run without a display by counting live frames and keeping the loss cells
 * and date bar texts in call order. The other draw calls do nothing. Drawing and checking may
 * happen on different threads, so the lists sit behind one mutex and are read through copies or
 * summaries, while the single values are atomics.
 */
#pragma once
// A screen that records what the stream client draws, with a settable cell map.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "video/ScreenTarget.h"

class CFakeScreen : public CScreenTarget {
public:
    struct LossCall {
        int nSlot, nChannel, nStatus;
        std::string strName, strTitle;
    };

    // Cells of (slot, channel); by default every channel of every slot has one.
    std::atomic<bool> m_bAllCells{true};
    // Bit n belongs to channel n and counts only while m_bAllCells is false. With 0x5, channels 0
    // and 2 have a cell and channel 1 has none.
    std::atomic<uint32_t> m_nCellMask{0xFFFF};  // channels with a cell when not all

    std::vector<LossCall> Losses() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_losses;
    }
    int DateBars() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return static_cast<int>(m_dateBars.size());
    }
    std::string LastDateBar() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_dateBars.empty() ? std::string() : m_dateBars.back();
    }

    int GetDivision() const override { return 16; }
    int GetUnitScreenPosition(int, int nChannel) const override {
        if (m_bAllCells) return nChannel;
        // The shift is done before the &: for mask 0x5 and channel 2, 0x5 >> 2 is 1, so the cell
        // is 2. For channel 1 the low bit is 0 and the answer is -1, no cell.
        return (m_nCellMask.load() >> nChannel & 1) ? nChannel : -1;
    }
    int GetScreenPosition(int nChannel) const override { return nChannel; }
    uint16_t GetVisibleChannelMask() const override { return 0xFFFF; }
    void SetImageFormat(int, int) override {}
    std::atomic<int> m_nLiveFrames{0};
    std::atomic<int> m_nLastLiveChannel{-1};
    void DrawLiveFrame(int, int nChannel, const RecordTime&, int, const std::string&, int, int, const std::string&,
                       const uint32_t*) override {
        // Stored before the counter goes up, so a test that sees the count rise finds a channel
        // number already set.
        m_nLastLiveChannel = nChannel;
        ++m_nLiveFrames;
    }
    void DrawStreamFrame(int, const RecordTime&, int, int, int, const std::string&, const uint32_t*) override {}
    void DrawPlaybackFrame(int, const std::string&, int, int, int, const uint32_t*, const std::string&) override {}
    void DrawLossCell(int nSlot, int nChannel, int nStatus, const std::string& strUnitName,
                      const std::string& strTitle) override {
        std::lock_guard<std::mutex> lock(m_cs);
        m_losses.push_back({nSlot, nChannel, nStatus, strUnitName, strTitle});
    }
    void DrawEmptyCell(int, int) override {}
    void ClearCell(int) override {}
    void DrawStreamDateBar(const std::string& strText, int) override {
        std::lock_guard<std::mutex> lock(m_cs);
        m_dateBars.push_back(strText);
    }
    void DrawLocalFrame(int, int, const uint32_t*) override {}
    void DrawThumbnail(int, int, int, const uint32_t*) override {}
    void DrawMotionBlocks(int, int, int, int, int, const uint8_t*) override {}
    uint32_t* GetCellImage(int) override { return nullptr; }
    uint32_t* GetDecodeBuffer() override { return nullptr; }

private:
    // Mutable because the const readers lock it too.
    mutable std::mutex m_cs;
    std::vector<LossCall> m_losses;
    std::vector<std::string> m_dateBars;
};

/*
 * Stands in for the dialog while the worker runs. Text lines go into a list behind a mutex and the
 * rest into atomics, so a test can poll during the run. Frames, clears and waits are counted; the
 * other fields hold the last value set.
 */
#pragma once
// The Watermark Proof dialog's side in tests: a sink that records what the
// worker asked for.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "recorded/WatermarkProof.h"

class CFakeProofSink : public IWatermarkProofSink {
public:
    void ClearLines() override {
        std::lock_guard<std::mutex> lock(m_cs);
        m_Lines.clear();
    }
    void AddLine(const std::string& text) override {
        std::lock_guard<std::mutex> lock(m_cs);
        m_Lines.push_back(text);
    }
    void SetImageFormat(int model, bool pal) override {
        m_nModel = model;
        m_bPal = pal;
    }
    void ShowPercent(int p) override { m_nPercent = p; }
    void DrawFrame(bool dual, int, const uint32_t*) override {
        ++m_nFrames;
        m_bLastDual = dual;
    }
    void ClearView() override { ++m_nClears; }
    void EnableContinue(bool on) override {
        m_bContinue = on;
        // Only switching on counts, so a test can see that a wait took place even after the button
        // is off again.
        if (on) ++m_nWaits;
    }
    void EnableLoad(bool on) override { m_bLoad = on; }

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_Lines;
    }
    size_t CountStarting(const std::string& prefix) const {
        size_t n = 0;
        // A search limited to position 0 matches the start of the line alone; an empty prefix
        // counts every line.
        for (auto& l : Lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    std::string LastLine() const {
        // Works on one copy, so the empty test and back() see the same list.
        auto l = Lines();
        return l.empty() ? std::string() : l.back();
    }

    std::atomic<int> m_nModel{-1};
    std::atomic<bool> m_bPal{false};
    std::atomic<int> m_nPercent{-1};
    std::atomic<int> m_nFrames{0};
    std::atomic<bool> m_bLastDual{false};
    std::atomic<int> m_nClears{0};
    std::atomic<bool> m_bContinue{false};
    std::atomic<int> m_nWaits{0};
    std::atomic<bool> m_bLoad{true};

private:
    mutable std::mutex m_cs;
    std::vector<std::string> m_Lines;
};

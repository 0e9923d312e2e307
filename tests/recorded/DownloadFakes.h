#pragma once
// The dialog's side of a remote download in tests: a sink that records what
// the worker asked for, and file storage whose writes and free space can be
// made to fail.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recorded/RemoteDownload.h"

class CFakeDownloadSink : public IRemoteDownloadSink {
public:
    void SetStatusText(int id, const std::string& arg) override {
        std::lock_guard<std::mutex> lock(m_cs);
        m_Statuses.emplace_back(id, arg);
    }
    void SetProgressRange(int lo, int hi) override {
        std::lock_guard<std::mutex> lock(m_cs);
        m_Range = {lo, hi};
    }
    void SetProgress(int pos) override { m_nProgress = pos; }
    void StepProgress(uint32_t n) override { m_nSteps = n; }
    void DownloadEnded() override { ++m_nEnded; }
    bool IsWatermarkOn() const override { return m_bWatermark.load(); }

    std::vector<std::pair<int, std::string>> Statuses() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_Statuses;
    }
    int LastStatus() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_Statuses.empty() ? -1 : m_Statuses.back().first;
    }
    bool Showed(int id) const {
        for (auto& s : Statuses())
            if (s.first == id) return true;
        return false;
    }

    std::atomic<bool> m_bWatermark{false};
    std::atomic<int> m_nEnded{0};
    std::atomic<int> m_nProgress{0};
    std::atomic<uint32_t> m_nSteps{0};
    std::pair<int, int> m_Range{0, 0};

private:
    mutable std::mutex m_cs;
    std::vector<std::pair<int, std::string>> m_Statuses;
};

// The program's file storage with a free space and a failing write of our choosing.
class CTestDownloadStorage : public IDownloadStorage {
public:
    bool Create(const std::string& path) override { return m_pReal->Create(path); }
    bool Write(const uint8_t* data, size_t size) override {
        if (m_nWrites++ == m_nFailWriteAt) return false;
        return m_pReal->Write(data, size);
    }
    bool Close(bool keep) override { return m_pReal->Close(keep); }
    std::optional<uint64_t> FreeBytes(const std::string& folder) override {
        if (m_bRealFreeSpace) return m_pReal->FreeBytes(folder);
        return m_nFree;
    }

    int m_nFailWriteAt = -1;  // index of the write that fails
    int m_nWrites = 0;
    std::optional<uint64_t> m_nFree = uint64_t(1) << 40;
    bool m_bRealFreeSpace = false;

private:
    std::unique_ptr<IDownloadStorage> m_pReal = MakeFileDownloadStorage();
};

#pragma once
// A main dialog and a screen for the players under fuzzing: they accept
// everything and decode nothing but a field's leading words, so the time goes
// into the players' own reading of the file.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "tests/recorded/FakeViewFacts.h"
#include "recorded/PlaybackScreen.h"
#include "video/WaveletCodec.h"

class CFuzzScreen : public IPlaybackScreen {
public:
    CFuzzScreen() : m_Scratch(WAVELET_OUTPUT_VALUES, 0) {}
    int GetDivision() const override { return 4; }
    int GetScreenPosition(int channel) const override { return channel >= 0 && channel < 4 ? channel : -1; }
    uint32_t* GetScratchPicture() override { return m_Scratch.data(); }
    void DrawPlaybackFrame(int, const std::string&, uint16_t, bool, bool, const uint32_t*,
                           const std::string&) override {}
    void RedrawNow() override {}

private:
    std::vector<uint32_t> m_Scratch;
};

class CFuzzOwner : public IPlaybackOwner, public CFakeViewFacts {
public:
    PlayState GetPlayState() const override { return static_cast<PlayState>(m_nPlayState.load()); }
    void SetPlayState(PlayState s) override { m_nPlayState = s; }
    int GetRemoteSpeed() const override { return 0; }
    bool IsAutoRepeat() const override { return false; }
    ViewMode GetViewMode() const override { return static_cast<ViewMode>(m_nViewMode.load()); }
    void SetViewMode(ViewMode m) override { m_nViewMode = m; }
    void SetSearchMode(bool) override {}
    void SetPositionSlider(int) override {}
    bool IsPositionSliderDragging() const override { return false; }
    bool GetSearchHit(int, SearchHit&) const override { return false; }
    bool IsWatermarkOn() const override { return true; }
    uint16_t GetPlaybackSaveMask() const override { return 0; }
    std::string GetFullPath() const override { return "/nonexistent"; }
    IPlaybackScreen* GetScreen() override { return &m_Screen; }
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool, int, int) override {
        static const uint8_t lead[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
        if (bytes < 16 || std::memcmp(field, lead, 7) != 0 || (field[7] != 0x40 && field[7] != 0x41))
            return WAVELET_BAD_HEADER;
        std::memcpy(out, field + 12, 4);
        return WAVELET_OK;
    }
    void ShowMessageBox(int, MessageIcon, const std::string&) override {}
    void Reset(bool reverse) {
        m_nPlayState = reverse ? PLAY_REVERSE : PLAY_FORWARD;
        m_nViewMode = VIEW_LOCAL_FILE;
    }

    std::atomic<int> m_nPlayState{PLAY_FORWARD};
    std::atomic<int> m_nViewMode{3};
    CFuzzScreen m_Screen;
};

// The input as a file in memory-backed storage where there is some.
inline std::string FuzzFile(const uint8_t* data, size_t size, const char* name) {
    static const std::string s_dir = [] {
        std::string d = std::string(DirectoryExists("/dev/shm") ? "/dev/shm" : "/tmp") + "/qdvr-fuzz-play-" +
                        std::to_string(::getpid());
        MakeDirectories(d, 0700);
        return d;
    }();
    std::string path = s_dir + "/" + name;
    return WriteFileAtomic(path, data, size) ? path : std::string();
}

// Ticks the ring by hand until the worker ends; a player that does not end in
// time is stopped (a file can hold a great many records).
inline void PlayToEnd(MultiReader& reader, CFuzzOwner& owner) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (reader.IsWorkerRunning() && std::chrono::steady_clock::now() < end) reader.ShowNextFrame();
    if (reader.IsWorkerRunning()) owner.m_nPlayState = PLAY_STOPPED;
    reader.KillThread();
}

/*
 * Supplies what a MultiReader needs to play generated files in a test: a folder, a file maker, an
 * owner and a screen that log what arrives. The fake decoder writes the field's id as the first
 * picture value and the screen keeps that value for each frame, so a test can compare what was
 * drawn with the ids put into the file. The worker draws while the test reads, so the frame and
 * message lists sit behind mutexes and the counters are atomic. The save mask, folder and search
 * hits are plain members and must be set before the worker starts.
 */
#pragma once
// A main dialog and a video screen that record what the engine does, and a
// decoder that reads back the id of a generated field.
#include <unistd.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"
#include "tests/recorded/FakeViewFacts.h"
#include "recorded/PlaybackScreen.h"
#include "tools/recgen/RecGen.h"
#include "video/WaveletCodec.h"

struct DrawnFrame {
    int channel;
    std::string timeText;
    uint16_t status;
    bool dual;
    bool secondHalf;
    // The first picture value; it equals the field id when CFakeOwner did the decoding.
    uint32_t id;
    uint32_t hash;  // crc32 of the first m_nHashValues picture values, when set
};

// The scratch picture is reused from field to field, so a frame is reduced to its first value and
// a hash while it is being drawn; no pointer to the picture is kept.
class CRecordingScreen : public IPlaybackScreen {
public:
    CRecordingScreen() : m_Scratch(WAVELET_OUTPUT_VALUES, 0) {}
    int GetDivision() const override { return m_nDivision.load(); }
    int GetScreenPosition(int channel) const override {
        std::lock_guard<std::mutex> lock(m_cs);
        auto it = m_Cells.find(channel);
        // A channel without a cell, or with a cell outside the division, is not on the screen.
        // With division 1 and cells {0:0, 1:1}, channel 0 gives 0 and channel 1 gives -1.
        return it == m_Cells.end() || it->second >= m_nDivision.load() ? -1 : it->second;
    }
    uint32_t* GetScratchPicture() override { return m_Scratch.data(); }
    void DrawPlaybackFrame(int channel, const std::string& timeText, uint16_t status, bool dual, bool secondHalf,
                           const uint32_t* picture, const std::string&) override {
        // A null picture means that the frame was decoded into the scratch picture.
        const uint32_t* pic = picture ? picture : m_Scratch.data();
        uint32_t hash = 0;
        // The hash is made before the lock is taken, so a test polling Count() doesn't wait for
        // it. m_nHashValues must not exceed the values in the picture.
        if (int n = m_nHashValues.load(); n > 0) hash = PictureHash(pic, n);
        std::lock_guard<std::mutex> lock(m_cs);
        m_Frames.push_back({channel, timeText, status, dual, secondHalf, pic[0], hash});
    }
    void RedrawNow() override { ++m_nRedraws; }

    // Both change under one lock, so GetScreenPosition never pairs the new division with the old
    // cells.
    void Show(int division, std::map<int, int> cells) {
        std::lock_guard<std::mutex> lock(m_cs);
        m_nDivision = division;
        m_Cells = std::move(cells);
    }
    std::vector<DrawnFrame> Frames() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_Frames;
    }
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        // Frames() returns a copy, so the lock is free again while the loop runs.
        for (auto& f : Frames()) ids.push_back(f.id);
        return ids;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_Frames.size();
    }

    static uint32_t PictureHash(const uint32_t* pic, int n) {
        // Each value is 4 bytes, so 704 * 236 values hash 664576 bytes.
        return uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(pic), size_t(n) * 4));
    }

    std::atomic<int> m_nDivision{4};
    std::atomic<int> m_nHashValues{0};
    std::atomic<int> m_nRedraws{0};

private:
    mutable std::mutex m_cs;
    std::map<int, int> m_Cells{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    std::vector<uint32_t> m_Scratch;
    std::vector<DrawnFrame> m_Frames;
};

class CFakeOwner : public IPlaybackOwner, public CFakeViewFacts {
public:
    PlayState GetPlayState() const override { return static_cast<PlayState>(m_nPlayState.load()); }
    void SetPlayState(PlayState s) override { m_nPlayState = s; }
    int GetRemoteSpeed() const override { return m_nSpeed.load(); }
    bool IsAutoRepeat() const override { return m_bAutoRepeat.load(); }
    ViewMode GetViewMode() const override { return static_cast<ViewMode>(m_nViewMode.load()); }
    void SetViewMode(ViewMode m) override {
        // Mode m sets bit m, so mode 3 adds 8. The bit is set before the mode, so a thread that
        // sees the new mode finds its bit too. The starting mode 3 has no bit until it is set
        // through here.
        m_nViewModesSet |= 1u << m;
        m_nViewMode = m;
    }
    void SetSearchMode(bool on) override { m_bSearchMode = on; }
    void SetPositionSlider(int pos) override { m_nSlider = pos; }
    bool IsPositionSliderDragging() const override { return false; }
    bool GetSearchHit(int index, SearchHit& out) const override {
        // An index outside the list gives false and leaves out as it was.
        if (index < 0 || size_t(index) >= m_Hits.size()) return false;
        out = m_Hits[size_t(index)];
        return true;
    }
    bool IsWatermarkOn() const override { return m_bWatermark.load(); }
    uint16_t GetPlaybackSaveMask() const override { return m_wSaveMask; }
    std::string GetFullPath() const override { return m_strFolder; }
    IPlaybackScreen* GetScreen() override { return &m_Screen; }
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool, int, int) override {
        // Like the real decoder: a field must begin with the delimiter and a parity word.
        static const uint8_t lead[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};
        // Rejected fields count as well.
        ++m_nDecodes;
        // The length test comes first, so that a short field isn't read past its end. Byte 7 is
        // the parity, 0x40 or 0x41.
        if (bytes < 16 || std::memcmp(field, lead, 7) != 0 || (field[7] != 0x40 && field[7] != 0x41))
            return WAVELET_BAD_HEADER;
        // Just this one value is written. The rest of the picture keeps its old content, so a
        // longer hash says nothing about the field with this decoder.
        out[0] = EmptyBandFieldId(field, size_t(bytes));
        return WAVELET_OK;
    }
    void ShowMessageBox(int id, MessageIcon, const std::string&) override {
        std::lock_guard<std::mutex> lock(m_cs);
        m_Messages.push_back(id);
    }
    std::vector<int> Messages() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_Messages;
    }

    std::atomic<int> m_nPlayState{0};
    std::atomic<int> m_nSpeed{0};
    std::atomic<bool> m_bAutoRepeat{false};
    std::atomic<int> m_nViewMode{3};
    // Every view mode set so far, one bit each: a fast job may already have set the next.
    std::atomic<unsigned> m_nViewModesSet{0};
    std::atomic<bool> m_bSearchMode{true};
    std::atomic<int> m_nSlider{-1};
    std::atomic<bool> m_bWatermark{true};
    std::atomic<int> m_nDecodes{0};
    uint16_t m_wSaveMask = 0xFFFF;
    std::string m_strFolder;
    std::vector<SearchHit> m_Hits;
    CRecordingScreen m_Screen;

private:
    mutable std::mutex m_cs;
    std::vector<int> m_Messages;
};

// A fresh folder below the build's temporary area, removed at the end.
class CTempFolder {
public:
    CTempFolder() {
        std::string base = std::filesystem::temp_directory_path() / "qdvr-recorded-XXXXXX";
        std::vector<char> buf(base.begin(), base.end());
        // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in zero. On
        // failure the path stays empty.
        buf.push_back(0);
        m_strPath = ::mkdtemp(buf.data()) ? buf.data() : "";
    }
    ~CTempFolder() {
        std::error_code ec;
        // An empty path is skipped, and the error_code form keeps a failed removal from throwing
        // out of the destructor.
        if (!m_strPath.empty()) std::filesystem::remove_all(m_strPath, ec);
    }
    std::string File(const std::string& name) const { return m_strPath + "/" + name; }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

// Bounded wait for a condition on a loaded machine.
template <class F>
bool WaitUntil(F cond, std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the time, so one that already holds gives true even with a
    // limit of 0.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A reader playing one file into a fake owner; each test opens and starts it
// its own way.
struct CFilePlayer {
    CTempFolder dir;
    CFakeOwner owner;
    std::string path;
    // Declared last and so destroyed first, while the owner and the folder it works with still
    // exist. It is null until a test creates it, and the methods below need it set.
    std::unique_ptr<MultiReader> reader;

    bool WaitEnd() { return WaitUntil([&] { return !reader->IsWorkerRunning(); }); }
    // Plays until n frames were drawn, then stops the worker.
    std::vector<uint32_t> FirstIds(size_t n) {
        // The wait also ends when the worker does, so a file with fewer than n frames doesn't use
        // up the time limit; the result is then shorter than n.
        EXPECT_TRUE(WaitUntil([&] { return owner.m_Screen.Count() >= n || !reader->IsWorkerRunning(); }));
        owner.m_nPlayState = PLAY_STOPPED;
        reader->KillThread();
        auto ids = owner.m_Screen.Ids();
        // The worker may draw more frames before it is stopped; cutting them off makes the result
        // independent of its speed.
        if (ids.size() > n) ids.resize(n);
        return ids;
    }
};

// Field ids of a generated block file: block b, record k -> 1000 * (b + 1) + k.
inline uint32_t RecId(int block, int rec) { return uint32_t(1000 * (block + 1) + rec); }

// A block file of nBlocks blocks with nRecs records each, channels cycling over nChannels.
inline std::vector<uint8_t> MakeBlockFile(int type, int nBlocks, int nRecs, int nChannels = 1,
                                          uint8_t interval = 33) {
    CBlockFileBuilder b(type);
    for (int blk = 0; blk < nBlocks; ++blk) {
        for (int k = 0; k < nRecs; ++k) {
            GenRecord r;
            // Four records over two channels give 0, 1, 0, 1, and each block starts again at
            // channel 0. nChannels must not be 0.
            r.nChannel = uint8_t(k % nChannels);
            r.nInterval = interval;
            // Blocks lie 100 seconds apart and records one second, so times rise through the file
            // up to 100 records a block.
            r.dwSeconds = 1136350000u + uint32_t(blk * 100 + k);
            r.video = MakeEmptyBandField(RecId(blk, k));
            b.Add(r);
        }
        // Closes the block after nRecs records, however much room is left in it.
        b.EndBlock();
    }
    return b.Finish();
}

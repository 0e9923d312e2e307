/*
 * Stands in for the main dialog while a search or export job runs, and measures the movies that an
 * export leaves behind. A job gets its search state, screen and progress calls from the owner,
 * which keeps the last status and progress in atomics so that a test can read them while the job
 * is still working. The message sink must be in place before the job posts its end. The two
 * probing functions run ffprobe and ffmpeg as child processes and read their output through a
 * pipe.
 */
#pragma once
// A main dialog for the search and export jobs: the playback fakes plus the
// search state, a result-grid screen that records its thumbnails, the export
// progress, the real decoder when a test wants pictures, and a sink that
// counts the posted search-ended messages.
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/DataFiles.h"
#include "platform/Messages.h"
#include "recorded/AviExport.h"
#include "recorded/MotionSearch.h"
#include "recorded/SearchScreen.h"
#include "tests/recorded/PlaybackFakes.h"
#include "video/WaveletCodec.h"

class CFakeSearchScreen : public ISearchScreen {
public:
    // The scratch picture is sized by the codec's output count, so a real decode can be written
    // into it.
    CFakeSearchScreen() : m_Scratch(WAVELET_OUTPUT_VALUES, 0) {}
    bool HasWindow() const override { return true; }
    void GetClientSize(int& w, int& h) const override {
        w = m_nClientW;
        h = m_nClientH;
    }
    void SetResultCells(int cells) override { m_nCells = cells; }
    void SetDivision(int cells, bool) override { m_nDivision = cells; }
    int GetDivision() const override { return m_nDivision.load(); }
    void ClearScreen() override {}
    void RefreshScreen() override {}
    void ResetSelection() override {}
    uint32_t* GetScratchPicture() override { return m_Scratch.data(); }
    void DrawThumbnail(bool, bool, int cell) override {
        std::lock_guard<std::mutex> lock(m_cs);
        m_Thumbs.push_back(cell);
    }
    void DrawMotionBlocks(bool, bool, int, int, int, const uint8_t*, int, int) override { ++m_nBlockDraws; }
    // Returns a copy made under the lock, so a caller can walk it while cells are still being
    // added.
    std::vector<int> Thumbs() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_Thumbs;
    }

    int m_nClientW = 704, m_nClientH = 236 + 16;
    std::atomic<int> m_nCells{0}, m_nDivision{1}, m_nBlockDraws{0};

private:
    mutable std::mutex m_cs;
    std::vector<uint32_t> m_Scratch;
    std::vector<int> m_Thumbs;
};

class CJobOwner : public CFakeOwner, public IMotionSearchOwner, public IAviExportOwner {
public:
    // With m_bRealDecoder off the call goes to the plain fake. The real path raises the decode
    // count itself, and holds the shared codec mutex for the whole decode.
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int model, int mode) override {
        if (!m_bRealDecoder) return CFakeOwner::DecodeField(field, bytes, out, pal, model, mode);
        ++m_nDecodes;
        std::lock_guard<std::mutex> lock(CodecMutex());
        return m_Codec.DecodeField(field, bytes, out, pal ? 1 : 0, model, mode);
    }
    bool GetSearchHit(int index, SearchHit& out) const override { return m_Search.GetHit(index, out); }
    CMotionSearchState& SearchState() override { return m_Search; }
    int GetChannelOrder() const override { return m_nCurChannel; }
    ISearchScreen* GetSearchScreen() override { return &m_SearchScreen; }
    void ShowSearchStatus(SearchStatus s) override { m_LastStatus = s; }
    void EnablePositionSlider(bool on) override { m_bSliderEnabled = on; }
    void SetJobRunning(bool on) override { m_bJobRunning = on; }
    void ShowExportProgress(bool visible) override { m_bProgressShown = visible; }
    // Cancels the job from inside its own progress report, which ties the moment to the progress
    // and not to the clock. With m_nCancelAt 30, reports of 10 and 29 pass and 30 asks for the
    // cancel; -1 turns this off.
    void SetExportProgress(int percent) override {
        m_nProgress = percent;
        if (m_nCancelAt >= 0 && percent >= m_nCancelAt && m_pCancel) m_pCancel->RequestCancel();
    }

    bool m_bRealDecoder = true;
    int m_nCurChannel = 0;
    CMotionSearchState m_Search;
    CFakeSearchScreen m_SearchScreen;
    std::atomic<SearchStatus> m_LastStatus{SearchStatus::Stopped};
    std::atomic<bool> m_bSliderEnabled{true}, m_bJobRunning{false}, m_bProgressShown{false};
    std::atomic<int> m_nProgress{-1};
    int m_nCancelAt = -1;
    // Not owned; a test that sets it must keep the reader alive while reports can come.
    MultiReader* m_pCancel = nullptr;

private:
    CWaveletCodec m_Codec;
};

// Counts WM_SEARCH_ENDED while it is the main dialog's sink.
class CSearchEndSink : public IMessageSink {
public:
    CSearchEndSink() { SetMainDialogSink(this); }
    // Leaves no sink at all, not the one that was there before, so two of these must not overlap
    // in life.
    ~CSearchEndSink() override { SetMainDialogSink(nullptr); }
    void PostMessage(uint32_t msg, uintptr_t, intptr_t) override {
        if (msg == WM_SEARCH_ENDED) ++m_nEnded;
    }
    std::atomic<int> m_nEnded{0};
};

// One ffprobe line per stream, "key=value|key=value".
inline std::vector<std::map<std::string, std::string>> ProbeStreams(const std::string& path) {
    std::vector<std::map<std::string, std::string>> streams;
    // -count_frames makes ffprobe read the whole stream to fill nb_read_frames, and p=0 drops the
    // section name so that each line starts with a key.
    std::string cmd = "ffprobe -v error -count_frames -show_entries "
                      "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,sample_rate,channels,"
                      "bits_per_sample,duration -of compact=p=0 '" + path + "' 2>&1";
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) return streams;
    char line[4096];
    while (std::fgets(line, sizeof(line), f)) {
        std::map<std::string, std::string> m;
        std::stringstream ss(line);
        std::string kv;
        while (std::getline(ss, kv, '|')) {
            while (!kv.empty() && (kv.back() == '\n' || kv.back() == '\r')) kv.pop_back();
            size_t eq = kv.find('=');
            if (eq != std::string::npos) m[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        // A line without any '=', such as a plain error text, adds no stream.
        if (!m.empty()) streams.push_back(std::move(m));
    }
    ::pclose(f);
    return streams;
}

// The samples of a movie's sound as ffmpeg decodes them (unsigned 8-bit mono).
inline size_t DecodedAudioBytes(const std::string& path) {
    // One channel of 8 bits is one byte a sample, so the byte count is the sample count. Error
    // text goes to /dev/null to stay out of it.
    std::string cmd = "ffmpeg -v error -i '" + path + "' -map 0:a -ac 1 -c:a pcm_u8 -f u8 - 2>/dev/null";
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f) return 0;
    size_t total = 0;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) total += n;
    ::pclose(f);
    return total;
}

inline bool HaveFfprobe() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

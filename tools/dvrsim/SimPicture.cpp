// Live fields that show a picture a person can tell is live: per channel its
// own colour, the channel number and the unit's clock in large digits, and a
// bar that moves every second. A dual field shows both channels side by side.
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tools/dvrsim/SimRegistry.h"
#include "video/WaveletEncoder.h"

namespace {

constexpr int kWidth = 720;
constexpr int kQuantiser = 2048;

// 5 x 7 glyphs, one byte per row, bit 4 the left column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const Glyph* Find(char c) {
    for (const auto& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

struct Canvas {
    std::vector<uint32_t>& px;
    int height;
    void Fill(int x0, int y0, int w, int h, uint32_t colour) {
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x0 + w); ++x) px[static_cast<size_t>(y * kWidth + x)] = colour;
    }
    // Text with its centre at (cx, y0), each glyph pixel scale x scale.
    void Text(const std::string& s, int cx, int y0, int scale, uint32_t colour) {
        int w = static_cast<int>(s.size()) * 6 * scale - scale;
        int x = cx - w / 2;
        for (char c : s) {
            if (const Glyph* g = Find(c))
                for (int r = 0; r < 7; ++r)
                    for (int col = 0; col < 5; ++col)
                        if (g->rows[r] >> (4 - col) & 1) Fill(x + col * scale, y0 + r * scale, scale, scale, colour);
            x += 6 * scale;
        }
    }
};

uint32_t ChannelColour(int ch) {
    static const uint32_t kColours[16] = {0x1F4E79, 0x7B2D26, 0x2E6B30, 0x6B4F1D, 0x4B2C6B, 0x1D5E6B, 0x6B1D4F,
                                          0x3F3F3F, 0x205080, 0x803020, 0x308040, 0x806020, 0x603080, 0x207080,
                                          0x802060, 0x505050};
    return kColours[ch & 15];
}

void DrawChannel(Canvas& cv, int x0, int w, int ch, const std::tm& tm, std::time_t t) {
    cv.Fill(x0, 0, w, cv.height, ChannelColour(ch));
    // A bar that moves with the clock, so a frozen picture is easy to see.
    int bar = static_cast<int>((t * 23) % w);
    cv.Fill(x0 + bar, 0, 12, cv.height, 0xE0E0E0);
    char text[16];
    std::snprintf(text, sizeof text, "CH %02d", ch + 1);
    int scale = w >= kWidth ? 8 : 5;
    cv.Text(text, x0 + w / 2, cv.height / 2 - 9 * scale, scale, 0xFFFFFF);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    cv.Text(text, x0 + w / 2, cv.height / 2 + 2 * scale, scale * 2 / 3 + 1, 0xFFFF80);
}

void EncodePicture(const SimFieldRequest& req, std::vector<uint8_t>& out) {
    const bool pal = req.nStandard != 0;
    const int height = pal ? 288 : 243;
    std::vector<uint32_t> px(static_cast<size_t>(kWidth * height));
    Canvas cv{px, height};
    std::tm tm{};
    localtime_r(&req.tTime, &tm);
    if (req.nPartner >= 0) {
        DrawChannel(cv, 0, kWidth / 2, req.nChannel, tm, req.tTime);
        DrawChannel(cv, kWidth / 2, kWidth / 2, req.nPartner, tm, req.tTime);
    } else {
        DrawChannel(cv, 0, kWidth, req.nChannel, tm, req.tTime);
    }
    out = CWaveletEncoder::EncodeRgb(px.data(), pal, kQuantiser, static_cast<int>(req.nCounter & 1));
}

// The picture shows only the channels, the standard and the second, so every
// unit's channel n is the same field in the same second: encoding is most of
// the simulator's work, and each such field is encoded once for all units
// (a second asker waits for the first one's encoding).
class CEncodedPictures {
public:
    void Get(const SimFieldRequest& req, std::vector<uint8_t>& out) {
        const Key key{req.tTime, req.nStandard != 0, req.nChannel, req.nPartner, static_cast<int>(req.nCounter & 1)};
        std::unique_lock<std::mutex> lock(m_cs);
        for (;;) {
            auto it = m_Done.find(key);
            if (it != m_Done.end()) {
                out = it->second;
                return;
            }
            if (!m_Busy.count(key)) break;
            m_cv.wait(lock);
        }
        m_Busy.insert(key);
        lock.unlock();
        std::vector<uint8_t> field;
        EncodePicture(req, field);
        lock.lock();
        m_Busy.erase(key);
        // Keyed by time first: the oldest seconds go when it is full.
        while (m_Done.size() >= kKept) m_Done.erase(m_Done.begin());
        out = m_Done.emplace(key, std::move(field)).first->second;
        m_cv.notify_all();
    }

private:
    using Key = std::tuple<std::time_t, bool, int, int, int>;
    static constexpr size_t kKept = 256;  // a few seconds of 64 channels
    std::mutex m_cs;
    std::condition_variable m_cv;
    std::map<Key, std::vector<uint8_t>> m_Done;
    std::set<Key> m_Busy;
};

void MakePictureField(const SimFieldRequest& req, std::vector<uint8_t>& out) {
    static CEncodedPictures* s_pPictures = new CEncodedPictures;
    s_pPictures->Get(req, out);
}

SimRegistrar s_reg([](CSimRegistry& r) { r.SetFieldMaker(&MakePictureField, 10); });

}  // namespace

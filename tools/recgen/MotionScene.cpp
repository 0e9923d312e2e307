/*
 * Turns a MotionSceneSpec into either a block file or a list of clip records. For each record the
 * second and the running record number decide where the bright square stands, and CSceneFields
 * paints and encodes that picture once per channel and place. Both makers share these steps, so
 * the same spec shows the same motion in either form.
 */
#include "tools/recgen/MotionScene.h"

#include <algorithm>
#include <map>

#include "recorded/ClipFile.h"
#include "video/WaveletEncoder.h"
#include "video/WaveletTables.h"

int MotionScenePlace(const MotionSceneSpec& spec, int second) {
    const int span = std::max(spec.nLastMoving - spec.nFirstMoving, 0);
    // The clamp comes before the modulo, so the square holds its last place. With seconds 4 to 8,
    // second 3 gives 0, seconds 4 to 7 give 1, 2, 0, 1, and all later ones stay at 1.
    return std::clamp(second - spec.nFirstMoving + 1, 0, span) % 3;
}

namespace {
int RecordPlace(const MotionSceneSpec& spec, int second, int record) {
    // The record number runs on across seconds: at two records a second, second 4 has records 8
    // and 9, at places 2 and 0.
    if (spec.bEveryRecord && second >= spec.nFirstMoving && second < spec.nLastMoving) return record % 3;
    return MotionScenePlace(spec, second);
}
}  // namespace

namespace {
// Decoded pictures start 4 pixels and 4 rows into the encoded 720-wide field
// (704-wide windows); 680-wide ones 20 pixels in.
class CSceneFields {
public:
    explicit CSceneFields(const MotionSceneSpec& s) : m_Spec(s) {}

    const std::vector<uint8_t>& Field(int channel, int place) {
        // References handed out stay valid while the cache grows, because a std::map does not move
        // its elements.
        auto key = std::make_pair(channel, place);
        auto it = m_Cache.find(key);
        if (it != m_Cache.end()) return it->second;
        const int h = m_Spec.bPal ? WAVELET_PAL_HEIGHT : WAVELET_NTSC_HEIGHT;
        std::vector<uint32_t> pic = MakeWaveletTestPicture(h, uint32_t(7 + channel));
        const int dx = (m_Spec.nType == 1600 ? 20 : (m_Spec.bPal ? 20 : 4));
        // By default the left edge is 100, 164 or 228 for places 0, 1 and 2, and the top row is
        // 68. Only the right and bottom edges are clipped below, so the start must not be
        // negative.
        const int x0 = m_Spec.nSquareX + dx + 64 * place, y0 = m_Spec.nSquareY + 4;
        for (int y = y0; y < y0 + 64 && y < h; ++y)
            for (int x = x0; x < x0 + 64 && x < WAVELET_FIELD_WIDTH; ++x) pic[size_t(y) * WAVELET_FIELD_WIDTH + size_t(x)] = 0x00F8F8F8u;
        return m_Cache[key] = CWaveletEncoder::EncodeRgb(pic.data(), m_Spec.bPal, m_Spec.nQuantiser, 0);
    }

private:
    const MotionSceneSpec& m_Spec;
    std::map<std::pair<int, int>, std::vector<uint8_t>> m_Cache;
};
}  // namespace

std::vector<uint8_t> MakeMotionSceneBlockFile(const MotionSceneSpec& spec, std::vector<GenPlacement>* placements,
                                              std::vector<uint32_t>* seconds) {
    CSceneFields fields(spec);
    CBlockFileBuilder b(spec.nType);
    const int per = std::max(spec.nRecordsPerSecond, 1);
    for (int s = 0; s < spec.nSeconds; ++s) {
        for (int k = 0; k < per; ++k) {
            GenRecord r;
            r.nChannel = uint8_t(spec.nChannel);
            r.nPartner = spec.nPartner;
            r.dwSeconds = spec.dwStartSeconds + uint32_t(s);
            // Spreads the records evenly over the second: two of them fall at 0 and 500000.
            r.dwMicroseconds = uint32_t(k * 1000000 / per);
            r.video = fields.Field(spec.nChannel, RecordPlace(spec, s, s * per + k));
            if (spec.nType != 1600 && spec.nAudioBytes) {
                // The fill value changes every second, from 0x80 up to 0xBF, and then repeats.
                r.audio.assign(spec.nAudioBytes, uint8_t(0x80 + (s & 0x3F)));
                if (spec.bAudio12k) r.nFlags = FieldRecordHeader::FLAG_AUDIO_12K;
            }
            GenPlacement where;
            if (!b.Add(r, &where)) return {};
            if (placements) placements->push_back(where);
            if (seconds) seconds->push_back(r.dwSeconds);
            // One record a second, after the first of the searched channel. It is not reported in
            // placements or seconds, which must stay in step with each other.
            if (spec.nOtherChannel >= 0 && k == 0) {
                GenRecord o;
                o.nChannel = uint8_t(spec.nOtherChannel);
                o.dwSeconds = r.dwSeconds;
                o.video = fields.Field(spec.nOtherChannel, s % 3);
                if (!b.Add(o)) return {};
            }
        }
    }
    return b.Finish();
}

std::vector<GenClipRecord> MakeMotionSceneClip(const MotionSceneSpec& spec) {
    CSceneFields fields(spec);
    std::vector<GenClipRecord> out;
    const int per = std::max(spec.nRecordsPerSecond, 1);
    for (int s = 0; s < spec.nSeconds; ++s)
        for (int k = 0; k < per; ++k) {
            GenClipRecord r;
            r.nChannel = spec.nChannel;
            r.nPartner = uint8_t(spec.nChannel);
            // The text is made from whole seconds, so all records of one second share it.
            r.strTimeText = TimeTextFromSeconds(spec.dwStartSeconds + uint32_t(s));
            r.data = fields.Field(spec.nChannel, RecordPlace(spec, s, s * per + k));
            out.push_back(std::move(r));
        }
    return out;
}

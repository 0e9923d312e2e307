// Playback with the real decoder over fields made by the encoder.
#include <chrono>
#include <gtest/gtest.h>

#include "tests/recorded/PlaybackFakes.h"
#include "recorded/CodecFieldDecoder.h"

namespace {
// Replaces the id reader with the real codec and still counts the decodes. The codec belongs to
// the owner, apart from the one that makes the expected hashes.
class CCodecOwner : public CFakeOwner {
public:
    int DecodeField(uint8_t* field, int bytes, uint32_t* out, bool pal, int model, int mode) override {
        ++m_nDecodes;
        return DecodeFieldLocked(m_Codec, field, bytes, out, pal, model, mode);
    }
    CWaveletCodec m_Codec;
};

// What the decoder makes of a field, as the fake screen hashes it.
uint32_t DecodedHash(std::vector<uint8_t> field, bool pal, int model, int values) {
    // A new codec and a zeroed picture for each call keep the expected hash free of earlier
    // fields. The field comes in by value, so the caller's bytes can't change.
    CWaveletCodec codec;
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES, 0);
    EXPECT_EQ(DecodeFieldLocked(codec, field.data(), int(field.size()), out.data(), pal, model, 1), WAVELET_OK);
    return CRecordingScreen::PictureHash(out.data(), values);
}
}  // namespace

// The expected hashes come from the fields before the builder watermarks them, so equal hashes
// show that the mark leaves no trace in the drawn picture.
TEST(RealDecoder, WatermarkedBlockFilePlaysTheEncodedPictures) {
    const int values = 704 * 236;
    CBlockFileBuilder b(1610);
    std::vector<uint32_t> expected;
    for (int blk = 0; blk < 2; ++blk) {
        for (int k = 0; k < 2; ++k) {
            GenRecord r;
            // The first argument runs from 10 to 13, one number for each field of the file.
            r.video = MakeEncodedField(uint32_t(10 + blk * 2 + k), false, k);
            r.bWatermark = true;
            expected.push_back(DecodedHash(r.video, false, 1610, values));
            ASSERT_TRUE(b.Add(r));
        }
        b.EndBlock();
    }
    // If these were equal, a swapped order could pass unnoticed.
    EXPECT_NE(expected[0], expected[1]);
    CTempFolder dir;
    auto file = b.Finish();
    ASSERT_TRUE(WriteBytes(dir.File("enc.602"), file));

    // Division 4 runs on the reader's own pace and must show all four pictures. Division 1 is
    // ticked by hand and may show fewer.
    for (int division : {4, 1}) {
        CCodecOwner owner;
        // Must be set before playback starts, or the frames would be stored with hash 0.
        owner.m_Screen.m_nHashValues = values;
        owner.m_Screen.Show(division, {{0, 0}});
        MultiReader reader(dir.File("enc.602"), &owner, false, 1610, int64_t(file.size()));
        // Without the timer, the calls below are the ones that set the pace.
        if (division == 1) reader.SetPacingTimerEnabled(false);
        ASSERT_TRUE(reader.StartFile1610Playback(-1));
        if (division == 1) {
            // Tick by hand, as fast as possible, until the worker has ended.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (reader.IsWorkerRunning() && std::chrono::steady_clock::now() < end) reader.ShowNextFrame();
            ASSERT_FALSE(reader.IsWorkerRunning());
            // Further ticks after the end must not bring out the held picture; the size check
            // below would notice it.
            for (int t = 0; t < 100; ++t) reader.ShowNextFrame();
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !reader.IsWorkerRunning(); }));
        }
        std::vector<uint32_t> got;
        for (auto& f : owner.m_Screen.Frames()) got.push_back(f.hash);
        auto want = expected;
        if (division == 1) {
            // The newest picture stays held back, and once the file has ended
            // (play state stopped) nothing more is drawn; how many of the
            // others were shown before that depends on the machine's pace.
            want.pop_back();
            ASSERT_FALSE(got.empty());
            ASSERT_LE(got.size(), want.size());
            // Four pictures less the held one leave three, so one to three may have been drawn. If
            // two were, they must be the first two, in order and without a gap.
            want.resize(got.size());
        }
        EXPECT_EQ(got, want) << division;
        EXPECT_TRUE(owner.Messages().empty());
    }
}

TEST(RealDecoder, ClipOfEncodedFieldsPlaysThroughTheDecoder) {
    const int values = 680 * 281;
    CTempFolder dir;
    std::vector<GenClipRecord> recs(3);
    std::vector<uint32_t> expected;
    for (int k = 0; k < 3; ++k) {
        recs[size_t(k)].data = MakeEncodedField(uint32_t(k + 1), true);
        // Hashed with model 1600, the same number that WriteClip is given below; a different one
        // here would describe another decode.
        expected.push_back(DecodedHash(recs[size_t(k)].data, true, 1600, values));
    }
    std::string path = WriteClip(dir.Path(), recs, 1600, true, true);
    ASSERT_FALSE(path.empty());
    CCodecOwner owner;
    owner.m_Screen.m_nHashValues = values;
    // The reader gets 0 where the block file test passes 1610, so the model code does not come
    // from this call.
    MultiReader reader(path, &owner, true, 0, int64_t(std::filesystem::file_size(path)));
    ASSERT_TRUE(reader.StartClipFilePlayback(-1));
    ASSERT_TRUE(WaitUntil([&] { return !reader.IsWorkerRunning(); }));
    std::vector<uint32_t> got;
    for (auto& f : owner.m_Screen.Frames()) got.push_back(f.hash);
    // The whole list is compared: all three pictures, each once and in file order.
    EXPECT_EQ(got, expected);
}

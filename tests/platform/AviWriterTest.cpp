/*
 * Writes small movies with CAviWriter, once uncompressed and once as Motion JPEG, and reads the
 * finished file back against the AVI layout. The chunks go in as frame, repeated frame, sound,
 * frame, and the index is then walked in that order, each entry leading to the chunk it names. A
 * last block checks that discarded and refused parts leave no files. All of it shares one
 * temporary folder, removed at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/AviWriter.h"
#include "platform/ByteIO.h"
#include "platform/DataFiles.h"

namespace {
// mkdtemp() replaces the X's in place, so it needs a writable copy with a closing zero; a failure
// gives an empty string.
std::string TempDir() {
    std::string base = (std::filesystem::temp_directory_path() / "qdvr-avi-XXXXXX").string();
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back(0);
    return ::mkdtemp(buf.data()) ? buf.data() : "";
}
uint32_t Fcc(const char* s) { return LoadLE32(reinterpret_cast<const uint8_t*>(s)); }
}  // namespace

// The sizes in the headers and every index entry agree with the chunks really written.
TEST(AviWriter, HeadersAndIndexCoverEveryChunk) {
    const std::string dir = TempDir();
    for (AviCodec codec : {AviCodec::Uncompressed, AviCodec::MotionJpeg}) {
        const std::string path = dir + (codec == AviCodec::MotionJpeg ? "/m.avi" : "/t.avi");
        AviVideoFormat v;
        v.nWidth = 18;  // 54-byte rows padded to 56
        v.nHeight = 6;
        v.codec = codec;
        AviAudioFormat a;
        a.nSampleRate = 12000;
        CAviWriter w;
        ASSERT_TRUE(w.Open(path, v, &a));
        EXPECT_FALSE(FileExists(path));  // only the finished part gets the name
        std::vector<uint8_t> frame(CAviWriter::FrameBytes(v), 0x40);
        // 18 x 3 = 54 bytes round up to 56 a row, so six rows make 336.
        ASSERT_EQ(frame.size(), 56u * 6);
        ASSERT_TRUE(w.WriteFrame(frame.data()));
        ASSERT_TRUE(w.RepeatFrame());
        std::vector<uint8_t> audio(333, 0x80);  // odd: padded to an even chunk
        ASSERT_TRUE(w.WriteAudio(audio.data(), audio.size()));
        ASSERT_TRUE(w.WriteFrame(frame.data()));
        ASSERT_TRUE(w.Finish());
        std::vector<uint8_t> f;
        ASSERT_TRUE(ReadWholeFile(path, f));
        ASSERT_GT(f.size(), 12u);
        EXPECT_EQ(LoadLE32(f.data()), Fcc("RIFF"));
        EXPECT_EQ(LoadLE32(f.data() + 4), f.size() - 8);
        EXPECT_EQ(LoadLE32(f.data() + 48), 3u);  // avih total frames
        // Find 'movi' and 'idx1'.
        size_t movi = 0;
        for (size_t i = 12; i + 4 <= f.size(); ++i)
            if (LoadLE32(f.data() + i) == Fcc("movi")) {
                movi = i;
                break;
            }
        ASSERT_NE(movi, 0u);
        // The LIST size just before 'movi' counts from 'movi' itself, so adding it lands on the
        // chunk that follows the list.
        const size_t idx = movi + LoadLE32(f.data() + movi - 4);
        ASSERT_EQ(LoadLE32(f.data() + idx), Fcc("idx1"));
        // An index entry is 16 bytes: id, flags, offset from 'movi', size. Two written frames, one
        // repeat and one sound chunk make four.
        const uint32_t n = LoadLE32(f.data() + idx + 4) / 16;
        ASSERT_EQ(n, 4u);
        ASSERT_EQ(idx + 8 + 16 * n, f.size());
        const char* fccs[4] = {"00db", "00db", "01wb", "00db"};
        if (codec == AviCodec::MotionJpeg) fccs[0] = fccs[1] = fccs[3] = "00dc";
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* e = f.data() + idx + 8 + 16 * k;
            const size_t at = movi + LoadLE32(e + 8);
            ASSERT_LT(at + 8, f.size());
            EXPECT_EQ(LoadLE32(e), Fcc(fccs[k]));
            EXPECT_EQ(LoadLE32(f.data() + at), LoadLE32(e));       // the chunk is where the index says
            EXPECT_EQ(LoadLE32(f.data() + at + 4), LoadLE32(e + 12));
        }
        if (codec == AviCodec::MotionJpeg) {
            const size_t first = movi + LoadLE32(f.data() + idx + 8 + 8);
            EXPECT_EQ(f[first + 8], 0xFF);  // a JPEG start-of-image marker
            EXPECT_EQ(f[first + 9], 0xD8);
        }
    }
    // A discarded part leaves nothing behind; a folder that does not exist refuses the part.
    {
        CAviWriter w;
        AviVideoFormat v;
        ASSERT_TRUE(w.Open(dir + "/gone.avi", v, nullptr));
        w.Discard();
        CAviWriter w2;
        EXPECT_FALSE(w2.Open(dir + "/none/x.avi", v, nullptr));
        // With no part open, the write must fail before it reads the null pointer.
        EXPECT_FALSE(w2.WriteAudio(nullptr, 1));
    }
    EXPECT_FALSE(FileExists(dir + "/gone.avi"));
    size_t left = 0;
    // Counts the files other than the two finished movies, which catches temporary parts under
    // other names.
    for (auto& e : std::filesystem::directory_iterator(dir)) left += e.path().filename() != "t.avi" && e.path().filename() != "m.avi";
    EXPECT_EQ(left, 0u);
    std::filesystem::remove_all(dir);
}

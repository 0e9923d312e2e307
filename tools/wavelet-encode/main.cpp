// Encodes a PPM/PGM picture, or the built-in test picture, into one wavelet
// field file.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "video/WaveletEncoder.h"

namespace {

// Builds a 720-wide picture of 0x00RRGGBB pixels, encodes it as one field and writes the result.
// The pixels come either from the built-in generator, which takes the seed, or from a PNM file
// that is checked, unpacked and scaled to the field height. Both ways fill the same buffer, so the
// encoder call and the file write are shared. Bad arguments, an unreadable picture and a failed
// write all end with exit code 1.
void Usage() {
    std::fprintf(stderr,
                 "usage: wavelet-encode [--pal|--ntsc] [-q QUANTISER] [--parity 0|1] [--seed N]\n"
                 "                      (--test | INPUT.ppm|INPUT.pgm) OUTPUT.field\n"
                 "  A picture of another size is scaled (nearest sample) to 720 x 288 (PAL) or 243 (NTSC).\n");
}

// Binary P5/P6 with maxval 255; comments allowed in the header.
bool ReadPnm(const std::string& path, int& w, int& h, bool& bColour, std::vector<uint8_t>& data, std::string& err) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        err = "cannot read " + path;
        return false;
    }
    size_t pos = 0;
    // Returns the next header word, skipping blanks and comments before it. It stops on the
    // whitespace that ends the word without consuming it, which the step to the sample data relies
    // on. At the end of the file it returns what it has, possibly an empty string.
    auto token = [&]() -> std::string {
        std::string t;
        while (pos < bytes.size()) {
            const char ch = static_cast<char>(bytes[pos]);
            if (ch == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
                if (!t.empty()) break;
                ++pos;
            } else {
                t += ch;
                ++pos;
            }
        }
        return t;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6") {
        err = "not a binary PGM or PPM picture";
        return false;
    }
    bColour = magic == "P6";
    // The declarators are evaluated from left to right, which gives the header order width,
    // height, maxval.
    const std::string sw = token(), sh = token(), smax = token();
    w = std::atoi(sw.c_str());
    h = std::atoi(sh.c_str());
    // atoi gives 0 for text that is not a number, so such a header fails here too. The upper limit
    // keeps the byte count below at 16384 * 16384 * 3 = 805306368 or less, which fits even a
    // 32-bit size_t.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || smax != "255") {
        err = "unsupported picture header (need maxval 255)";
        return false;
    }
    // Exactly one byte is skipped, because the first sample may itself have the value of a blank
    // or line end.
    ++pos;  // the single whitespace after maxval
    const size_t need = static_cast<size_t>(w) * h * (bColour ? 3 : 1);
    // pos can be one past the size when the file ends right after maxval. That is tested first,
    // since the unsigned subtraction would wrap round to a huge number.
    if (pos > bytes.size() || bytes.size() - pos < need) {
        err = "picture data is truncated";
        return false;
    }
    data.assign(bytes.begin() + static_cast<ptrdiff_t>(pos), bytes.begin() + static_cast<ptrdiff_t>(pos + need));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool bPal = true, bTest = false;
    int quant = 2048, parity = 0;
    unsigned seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--pal") {
            bPal = true;
        } else if (a == "--ntsc") {
            bPal = false;
        } else if (a == "--test") {
            bTest = true;
        } else if (a == "-q" || a == "--parity" || a == "--seed") {
            const char* v = next();
            if (!v) return Usage(), 1;
            // Text that is not a number gives 0, which the range check below rejects for the
            // quantiser but which is accepted as a parity or seed.
            const long n = std::strtol(v, nullptr, 10);
            if (a == "-q") quant = static_cast<int>(n);
            if (a == "--parity") parity = static_cast<int>(n) & 1;
            if (a == "--seed") seed = static_cast<unsigned>(n);
        } else if (a == "-h" || a == "--help") {
            return Usage(), 0;
        } else {
            files.push_back(a);
        }
    }
    if (quant < 4 || quant > 32767) {
        std::fprintf(stderr, "wavelet-encode: quantiser must be 4..32767\n");
        return 1;
    }
    // With --test the one name is the output; otherwise the input comes first and the output
    // second. files.back() is therefore the output in both cases.
    if (files.size() != (bTest ? 1u : 2u)) return Usage(), 1;
    const int H = bPal ? 288 : 243;
    std::vector<uint32_t> rgb;
    if (bTest) {
        rgb = MakeWaveletTestPicture(H, seed);
    } else {
        int w = 0, h = 0;
        bool bColour = false;
        std::vector<uint8_t> data;
        std::string err;
        if (!ReadPnm(files[0], w, h, bColour, data, err)) {
            std::fprintf(stderr, "wavelet-encode: %s\n", err.c_str());
            return 1;
        }
        rgb.resize(static_cast<size_t>(720) * H);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < 720; ++x) {
                // Rounds down, so the index stays inside the source: for w = 1440, x = 719 gives
                // 719 * 1440 / 720 = 1438. A smaller source repeats samples: for w = 360, x = 0
                // and x = 1 both give 0.
                const size_t sx = static_cast<size_t>(x) * w / 720, sy = static_cast<size_t>(y) * h / H;
                const size_t i = (sy * w + sx) * (bColour ? 3 : 1);
                // A grey picture has one byte per pixel, which serves as all three colours.
                const uint32_t r = data[i], g = bColour ? data[i + 1] : r, b = bColour ? data[i + 2] : r;
                rgb[static_cast<size_t>(y) * 720 + x] = (r << 16) | (g << 8) | b;
            }
        }
    }
    const std::vector<uint8_t> field = CWaveletEncoder::EncodeRgb(rgb.data(), bPal, quant, parity);
    if (!WriteFileAtomic(files.back(), field)) {
        std::fprintf(stderr, "wavelet-encode: cannot write %s\n", files.back().c_str());
        return 1;
    }
    std::printf("%s: %zu bytes, %s, quantiser %d\n", files.back().c_str(), field.size(), bPal ? "PAL" : "NTSC", quant);
    return 0;
}

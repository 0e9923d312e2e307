// Decodes one wavelet field file with the options of the decoder's entry and
// writes the output buffer raw or as a picture.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "video/WaveletBitstream.h"
#include "video/WaveletCodec.h"
#include "video/WaveletOutput.h"

namespace {

// Turns one encoded field file into a raw dump, a PPM picture or both. The options are parsed
// first, then the file is read whole and decoded into one buffer, which both writers read
// afterwards. A second pass over the same bytes fills the band structure that supplies the parity
// and byte count of the report line. A decode status other than WAVELET_OK does not stop the
// output from being written; it shows in the exit code.
void Usage() {
    std::fprintf(stderr,
                 "usage: wavelet-decode [--pal|--ntsc] [--model CODE] [--mode 0|1] [--raw OUT | --ppm OUT] FIELD\n"
                 "  --model  DVR model code (900, 910, 1600, 1610; default 1610)\n"
                 "  --mode   1 RGB pixels (default), 0 packed sample words\n"
                 "  --raw    the output buffer as little-endian 32-bit values, as it stands after the call\n"
                 "  --ppm    the picture top row first (mode 0: the luma byte of each word, grey)\n");
}

}  // namespace

int main(int argc, char** argv) {
    int bPal = 1, model = 1610, mode = 1;
    std::string raw, ppm, input;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value, so that the loop does not take it for another option. Null
        // means the option was the last argument.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--pal") {
            bPal = 1;
        } else if (a == "--ntsc") {
            bPal = 0;
        } else if (a == "--model" || a == "--mode") {
            const char* v = next();
            if (!v) return Usage(), 1;
            (a == "--model" ? model : mode) = static_cast<int>(std::strtol(v, nullptr, 10));
        } else if (a == "--raw" || a == "--ppm") {
            const char* v = next();
            if (!v) return Usage(), 1;
            (a == "--raw" ? raw : ppm) = v;
        } else if (a == "-h" || a == "--help") {
            return Usage(), 0;
        } else if (input.empty()) {
            input = a;
        } else {
            return Usage(), 1;
        }
    }
    if (input.empty()) return Usage(), 1;
    std::vector<uint8_t> field;
    std::string error;
    // A field is at most 64 KiB; the limit only keeps a wrong file out of memory.
    if (!ReadWholeFile(input, field, 64u << 20, &error)) {
        std::fprintf(stderr, "wavelet-decode: cannot read %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    // Zeroed, so that values the decoder leaves alone come out as 0 in a raw dump.
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES, 0);
    CWaveletCodec codec;
    int status;
    {
        // The lock covers the decode call alone and is released at the end of this block.
        std::lock_guard<std::mutex> lock(CodecMutex());
        status = codec.DecodeField(field.data(), static_cast<int>(field.size()), out.data(), bPal, model, mode);
    }
    // Header facts from the first stage alone.
    WaveletFieldBands bands;
    bands.Layout(bPal != 0);
    WaveletDecodeBands(field.data(), static_cast<int>(field.size()), bands);
    WaveletOutputWindow win;
    const bool hasWindow = WaveletOutputWindowFor(model, bPal != 0, mode, win);
    // The size stays 0 x 0 when this model and mode have no output window; both writers below test
    // hasWindow for that case.
    const int w = hasWindow ? win.nWords * 2 : 0, h = hasWindow ? win.nRows : 0;
    std::printf("status %d, parity %d, %d bytes consumed, output %d x %d\n", status, bands.nParity,
                bands.nBytesConsumed, w, h);
    if (!raw.empty()) {
        // Without a window there is no picture size to go by, so the whole buffer is dumped.
        const size_t n = hasWindow ? static_cast<size_t>(w) * h : out.size();
        std::vector<uint8_t> bytes;
        bytes.reserve(n * 4);
        // Shifting the bytes out makes the file order independent of the host: 0x11223344 is
        // written as 44 33 22 11.
        for (size_t i = 0; i < n; ++i)
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(out[i] >> (8 * b)));
        if (!WriteFileAtomic(raw, bytes)) {
            std::fprintf(stderr, "wavelet-decode: cannot write %s\n", raw.c_str());
            return 1;
        }
    }
    if (!ppm.empty()) {
        if (!hasWindow) {
            std::fprintf(stderr, "wavelet-decode: model %d, mode %d has no picture\n", model, mode);
            return 1;
        }
        std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        std::vector<uint8_t> bytes(head.begin(), head.end());
        for (int r = 0; r < h; ++r) {
            // With h = 288, picture row 0 is taken from buffer row 287 in mode 1 and from row 0
            // otherwise.
            const int src = mode == 1 ? h - 1 - r : r;  // RGB rows come bottom row first
            for (int x = 0; x < w; ++x) {
                const uint32_t v = out[static_cast<size_t>(src) * w + x];
                // Pixels are 0x00RRGGBB, and PPM wants red, green, blue.
                if (mode == 1) {
                    bytes.push_back(static_cast<uint8_t>(v >> 16));
                    bytes.push_back(static_cast<uint8_t>(v >> 8));
                    bytes.push_back(static_cast<uint8_t>(v));
                } else {
                    for (int k = 0; k < 3; ++k) bytes.push_back(static_cast<uint8_t>(v >> 24));
                }
            }
        }
        if (!WriteFileAtomic(ppm, bytes)) {
            std::fprintf(stderr, "wavelet-decode: cannot write %s\n", ppm.c_str());
            return 1;
        }
    }
    // 1 is used for bad arguments and file errors, so 2 tells a script that the field was read but
    // did not decode cleanly.
    return status == WAVELET_OK ? 0 : 2;
}

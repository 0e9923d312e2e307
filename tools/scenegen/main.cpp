// Writes the natural scene as a binary PPM, to look at or to feed wavelet-encode.
//   scenegen [--size WxH] [--seed N] OUTPUT.ppm
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/DataFiles.h"
#include "tools/scenegen/SceneGen.h"

int main(int argc, char** argv) {
    int w = 720, h = 288;
    uint32_t seed = 1;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            // The upper limit bounds memory: 8192 x 8192 pixels of 4 bytes already take 256 MiB,
            // before the output string is built.
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
                std::fprintf(stderr, "bad size\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!out && argv[i][0] != '-') {
            out = argv[i];
        } else {
            // Reached by an unknown option, a second file name or an option lacking its value.
            // Clearing out makes the check below print the usage even if a name was already given.
            out = nullptr;
            break;
        }
    }
    if (!out) {
        std::fprintf(stderr, "usage: scenegen [--size WxH] [--seed N] OUTPUT.ppm\n");
        return 2;
    }
    const std::vector<uint32_t> px = MakeNaturalScene(w, h, seed);
    // The PPM header holds the format mark, width, height and the largest sample value; raw bytes
    // follow directly.
    std::string data = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (uint32_t p : px) {
        // Each cast keeps the low 8 bits, so 0x00RRGGBB is written as red, green, blue.
        data += static_cast<char>(p >> 16);
        data += static_cast<char>(p >> 8);
        data += static_cast<char>(p);
    }
    std::string err;
    if (!WriteFileAtomic(out, data.data(), data.size(), &err)) {
        std::fprintf(stderr, "%s: %s\n", out, err.c_str());
        return 1;
    }
    return 0;
}

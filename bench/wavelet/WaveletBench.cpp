// The wavelet decoder beside libjpeg-turbo (TurboJPEG tjDecompress2) in the
// same run, on two pictures: the built-in test picture and the generated
// street scene (fine detail and noise). The field is a usual live PAL field
// (quantiser 2048) decoded as the screen gets it (model 1610, RGB); the JPEGs
// (quality 75) are of the whole 720 x 288 picture, and of the 352 x 281
// picture that DecodeField really shows (it draws every odd luma sample twice
// over a 704 x 281 window). Quality is printed first as RGB PSNR of what each
// decoder outputs, measured over the shown window at full width (704
// columns) and at the shown resolution (352 columns, each source pixel pair
// averaged); the ratios of the median CPU times come last.
//   bench_wavelet [--benchmark_filter=...]   (QDVR_JPEG_QUALITY: another quality)
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/BenchRun.h"
#include "tools/scenegen/SceneGen.h"
#include "video/WaveletBitstream.h"
#include "video/WaveletCodec.h"
#include "video/WaveletEncoder.h"
#include "video/WaveletSynthesis.h"

namespace {

constexpr int kLiveQuantiser = 2048;
constexpr int kW = WAVELET_FIELD_WIDTH, kH = WAVELET_PAL_HEIGHT;
constexpr int kShownW = WAVELET_MAX_WIDTH / 2, kShownH = WAVELET_MAX_HEIGHT;
const char* const kPictureNames[] = {"test picture", "street scene"};

int JpegQuality() {
    const char* env = std::getenv("QDVR_JPEG_QUALITY");
    const int q = env ? std::atoi(env) : 0;
    return q >= 1 && q <= 100 ? q : 75;
}

const std::vector<uint32_t>& Picture(int n) {
    static const std::vector<uint32_t> s_pics[2] = {MakeWaveletTestPicture(kH, 1), MakeNaturalScene(kW, kH, 1)};
    return s_pics[n];
}

const std::vector<uint8_t>& Field(int n) {
    static const std::vector<uint8_t> s_fields[2] = {CWaveletEncoder::EncodeRgb(Picture(0).data(), true, kLiveQuantiser),
                                                     CWaveletEncoder::EncodeRgb(Picture(1).data(), true, kLiveQuantiser)};
    return s_fields[n];
}

// The source pixel behind output pixel (i, x) of the model-1610 PAL window:
// output rows run bottom up from row 284, words 10..361 of each row, the
// last two taken from the start of the row below.
uint32_t SourceOfShown(const std::vector<uint32_t>& pic, int i, int x) {
    int row = kH - 4 - i, word = 10 + x / 2;
    if (word >= kW / 2) {
        word -= kW / 2;
        ++row;
    }
    return pic[static_cast<size_t>(row) * kW + 2 * word + (x & 1)];
}

// The shown window at full width (704 x 281) and at the shown resolution
// (352 x 281, each pixel pair averaged), in output order.
std::vector<uint32_t> FullReference(const std::vector<uint32_t>& pic) {
    std::vector<uint32_t> out(static_cast<size_t>(WAVELET_OUTPUT_VALUES));
    for (int i = 0; i < kShownH; ++i)
        for (int x = 0; x < WAVELET_MAX_WIDTH; ++x) out[static_cast<size_t>(i) * WAVELET_MAX_WIDTH + x] = SourceOfShown(pic, i, x);
    return out;
}

uint32_t Average(uint32_t a, uint32_t b) {
    uint32_t v = 0;
    for (int s = 0; s < 24; s += 8) v |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF) + 1) / 2) << s;
    return v;
}

std::vector<uint32_t> HalveColumns(const std::vector<uint32_t>& full) {
    std::vector<uint32_t> out(full.size() / 2);
    for (size_t k = 0; k < out.size(); ++k) out[k] = Average(full[2 * k], full[2 * k + 1]);
    return out;
}

double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double se = 0;
    for (size_t k = 0; k < a.size(); ++k)
        for (int s = 0; s < 24; s += 8) {
            const double d = static_cast<double>((a[k] >> s) & 0xFF) - static_cast<double>((b[k] >> s) & 0xFF);
            se += d * d;
        }
    return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * 3 * static_cast<double>(a.size()) / se);
}

// 0x00RRGGBB pixels as TurboJPEG's BGRX bytes (the same memory layout).
std::vector<uint8_t> EncodeJpeg(const std::vector<uint32_t>& pic, int w, int h, int subsamp, int quality) {
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    std::vector<uint8_t> out;
    if (tjCompress2(tj, reinterpret_cast<const unsigned char*>(pic.data()), w, w * 4, h, TJPF_BGRX, &buf, &len,
                    subsamp, quality, 0) == 0)
        out.assign(buf, buf + len);
    tjFree(buf);
    tjDestroy(tj);
    if (out.empty()) {
        std::fprintf(stderr, "JPEG encoding failed\n");
        std::exit(1);
    }
    return out;
}

bool DecodeJpeg(tjhandle tj, const std::vector<uint8_t>& jpg, int w, int h, int flags, uint32_t* out) {
    return tjDecompress2(tj, jpg.data(), static_cast<unsigned long>(jpg.size()), reinterpret_cast<unsigned char*>(out), w,
                         w * 4, h, TJPF_BGRX, flags) == 0;
}

// One JPEG case: picture, whole field or shown resolution, sampling.
struct JpegCase {
    int nPicture;
    bool bShown;
    int nSubsamp;
    int Width() const { return bShown ? kShownW : kW; }
    int Height() const { return bShown ? kShownH : kH; }
    std::vector<uint32_t> Source() const {
        return bShown ? HalveColumns(FullReference(Picture(nPicture))) : Picture(nPicture);
    }
};

std::vector<uint32_t> DecodeJpegCase(const JpegCase& c, const std::vector<uint8_t>& jpg, int flags) {
    std::vector<uint32_t> out(static_cast<size_t>(c.Width()) * c.Height());
    tjhandle tj = tjInitDecompress();
    const bool ok = DecodeJpeg(tj, jpg, c.Width(), c.Height(), flags, out.data());
    tjDestroy(tj);
    if (!ok) {
        std::fprintf(stderr, "JPEG decoding failed\n");
        std::exit(1);
    }
    return out;
}

// What the screen would show of a decoded JPEG: the window of a whole
// picture, or each pixel of a shown-resolution picture twice.
std::vector<uint32_t> ShownOfJpeg(const JpegCase& c, const std::vector<uint32_t>& decoded) {
    if (!c.bShown) return FullReference(decoded);
    std::vector<uint32_t> out(decoded.size() * 2);
    for (size_t k = 0; k < decoded.size(); ++k) out[2 * k] = out[2 * k + 1] = decoded[k];
    return out;
}

void BM_WaveletDecodeField(benchmark::State& state) {
    CWaveletCodec codec;
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
    const std::vector<uint8_t>& f = Field(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const int s = codec.DecodeField(f.data(), static_cast<int>(f.size()), out.data(), 1, 1610, 1);
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    state.counters["field_bytes"] = static_cast<double>(f.size());
}
BENCHMARK(BM_WaveletDecodeField)->ArgName("picture")->Arg(0)->Arg(1);

// picture (0 test, 1 scene), shown (0: 720 x 288, 1: 352 x 281), s422 (0:
// 4:2:0, 1: 4:2:2), fast (TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE).
void BM_TjDecompress(benchmark::State& state) {
    const JpegCase c{static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) ? TJSAMP_422 : TJSAMP_420};
    const int flags = state.range(3) ? TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE : 0;
    const std::vector<uint8_t> jpg = EncodeJpeg(c.Source(), c.Width(), c.Height(), c.nSubsamp, JpegQuality());
    std::vector<uint32_t> out(static_cast<size_t>(c.Width()) * c.Height());
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        if (!DecodeJpeg(tj, jpg, c.Width(), c.Height(), flags, out.data())) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    tjDestroy(tj);
    state.counters["jpeg_bytes"] = static_cast<double>(jpg.size());
}
BENCHMARK(BM_TjDecompress)
    ->ArgNames({"picture", "shown", "s422", "fast"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {0, 1}});

// The stages apart (test picture): entropy decoding, and reconstruction per
// vector path.
void BM_WaveletEntropy(benchmark::State& state) {
    WaveletFieldBands bands;
    const std::vector<uint8_t>& f = Field(0);
    for (auto _ : state) {
        bands.Layout(true);
        benchmark::DoNotOptimize(WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands));
    }
}
BENCHMARK(BM_WaveletEntropy);

void BM_WaveletReconstruct(benchmark::State& state) {
    const auto level = static_cast<WaveletSimdLevel>(state.range(0));
    if (level > WaveletSimdSupported()) {
        state.SkipWithError("not supported on this processor");
        return;
    }
    WaveletFieldBands bands, work;
    bands.Layout(true);
    const std::vector<uint8_t>& f = Field(0);
    WaveletDecodeBands(f.data(), static_cast<int>(f.size()), bands);
    WaveletReconstructor recon;
    std::vector<uint32_t> packed(360 * 288);
    for (auto _ : state) {
        state.PauseTiming();
        work.Layout(true);
        work.storage = bands.storage;
        for (int b = 0; b < WAVELET_BAND_COUNT; ++b) work.bands[b].nQuantiser = bands.bands[b].nQuantiser;
        state.ResumeTiming();
        recon.Run(work, packed.data(), level);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WaveletReconstruct)->ArgName("simd")->Arg(0)->Arg(1)->Arg(2)->Arg(3);

std::string JpegName(int picture, int shown, int s422, int fast) {
    return "BM_TjDecompress/picture:" + std::to_string(picture) + "/shown:" + std::to_string(shown) +
           "/s422:" + std::to_string(s422) + "/fast:" + std::to_string(fast);
}

void PrintQuality() {
    std::printf("quality (RGB PSNR over the shown window; full width 704 columns, shown resolution 352):\n");
    for (int p = 0; p < 2; ++p) {
        const std::vector<uint32_t> full = FullReference(Picture(p));
        const std::vector<uint32_t> shown = HalveColumns(full);
        std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
        CWaveletCodec codec;
        if (codec.DecodeField(Field(p).data(), static_cast<int>(Field(p).size()), out.data(), 1, 1610, 1) != 1) {
            std::fprintf(stderr, "decode failed\n");
            std::exit(1);
        }
        std::vector<uint32_t> distinct(out.size() / 2);
        for (size_t k = 0; k < distinct.size(); ++k) distinct[k] = out[2 * k];
        std::printf("  %s: wavelet q%d %6zu bytes  full width %.2f dB  shown %.2f dB\n", kPictureNames[p],
                    kLiveQuantiser, Field(p).size(), Psnr(out, full), Psnr(distinct, shown));
        for (int bShown = 0; bShown < 2; ++bShown)
            for (int s422 = 0; s422 < 2; ++s422)
                for (int fast = 0; fast < 2; ++fast) {
                    const JpegCase c{p, bShown != 0, s422 ? TJSAMP_422 : TJSAMP_420};
                    const std::vector<uint8_t> jpg =
                        EncodeJpeg(c.Source(), c.Width(), c.Height(), c.nSubsamp, JpegQuality());
                    const std::vector<uint32_t> on =
                        ShownOfJpeg(c, DecodeJpegCase(c, jpg, fast ? TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE : 0));
                    std::vector<uint32_t> half(on.size() / 2);
                    for (size_t k = 0; k < half.size(); ++k) half[k] = Average(on[2 * k], on[2 * k + 1]);
                    std::printf("  %s: JPEG q%d %dx%d %s%s %6zu bytes  full width %.2f dB  shown %.2f dB\n",
                                kPictureNames[p], JpegQuality(), c.Width(), c.Height(), s422 ? "4:2:2" : "4:2:0",
                                fast ? " fast" : "     ", jpg.size(), Psnr(on, full), Psnr(half, shown));
                }
    }
}

}  // namespace

int main(int argc, char** argv) {
    PrintQuality();
    return bench::Run(argc, argv, [](const bench::CMedianReporter& r) {
        for (int p = 0; p < 2; ++p) {
            const std::string w = "BM_WaveletDecodeField/picture:" + std::to_string(p);
            std::printf(" %s:\n", kPictureNames[p]);
            for (int shown = 1; shown >= 0; --shown)
                for (int s422 = 0; s422 < 2; ++s422)
                    for (int fast = 0; fast < 2; ++fast) r.Ratio(w, JpegName(p, shown, s422, fast));
            if (r.Has(w)) std::printf("  one core decodes %.0f such fields/s (64 panes at 30 fields/s need 1920)\n",
                                      1e9 / r.Cpu(w));
        }
        std::printf(" reconstruction by vector path:\n");
        for (int level = 1; level <= 3; ++level)
            r.Ratio("BM_WaveletReconstruct/simd:" + std::to_string(level),
                    "BM_WaveletReconstruct/simd:" + std::to_string(level - 1));
    });
}

// One PAL field of the test picture through the wavelet decoder, beside
// libjpeg-turbo decoding a 720 x 288 JPEG of the same picture (quality 75) to
// 32-bit pixels, in the same run. Prints the quality of both first (the
// quantiser is chosen to match the JPEG's) and the time ratio at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <map>
#include <string>
#include <vector>

#include "video/WaveletBitstream.h"
#include "video/WaveletCodec.h"
#include "video/WaveletColour.h"
#include "video/WaveletEncoder.h"
#include "video/WaveletSynthesis.h"

namespace {

const std::vector<uint32_t>& Picture() {
    static const std::vector<uint32_t> pic = MakeWaveletTestPicture(WAVELET_PAL_HEIGHT, 1);
    return pic;
}

int MatchedQuantiser();

const std::vector<uint8_t>& Field() {
    static const std::vector<uint8_t> f = CWaveletEncoder::EncodeRgb(Picture().data(), true, MatchedQuantiser());
    return f;
}

std::vector<uint8_t> EncodeJpeg(int quality, bool b422) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    jpeg_mem_dest(&c, &buf, &len);
    c.image_width = WAVELET_FIELD_WIDTH;
    c.image_height = WAVELET_PAL_HEIGHT;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (b422) {
        c.comp_info[0].h_samp_factor = 2;
        c.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(WAVELET_FIELD_WIDTH * 3);
    while (c.next_scanline < c.image_height) {
        const uint32_t* src = Picture().data() + static_cast<size_t>(c.next_scanline) * WAVELET_FIELD_WIDTH;
        for (int x = 0; x < WAVELET_FIELD_WIDTH; ++x) {
            row[3 * x] = static_cast<uint8_t>(src[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(src[x]);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buf, buf + len);
    jpeg_destroy_compress(&c);
    free(buf);
    return out;
}

void DecodeJpeg(const std::vector<uint8_t>& jpg, std::vector<uint8_t>& out) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpg.data(), static_cast<unsigned long>(jpg.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGRX;  // 32-bit pixels like the wavelet output
    jpeg_start_decompress(&d);
    const size_t stride = static_cast<size_t>(d.output_width) * 4;
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = out.data() + stride * d.output_scanline;
        jpeg_read_scanlines(&d, &r, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

void BM_WaveletDecodeField(benchmark::State& state) {
    CWaveletCodec codec;
    std::vector<uint32_t> out(WAVELET_OUTPUT_VALUES);
    const std::vector<uint8_t>& f = Field();
    for (auto _ : state) {
        const int s = codec.DecodeField(f.data(), static_cast<int>(f.size()), out.data(), 1, 1610, 1);
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    state.counters["field_bytes"] = static_cast<double>(f.size());
}
BENCHMARK(BM_WaveletDecodeField);

void BM_JpegDecode(benchmark::State& state) {
    const std::vector<uint8_t> jpg = EncodeJpeg(75, state.range(0) != 0);
    std::vector<uint8_t> out(static_cast<size_t>(WAVELET_FIELD_WIDTH) * WAVELET_PAL_HEIGHT * 4);
    for (auto _ : state) {
        DecodeJpeg(jpg, out);
        benchmark::ClobberMemory();
    }
    state.counters["jpeg_bytes"] = static_cast<double>(jpg.size());
}
// 0: the library's default sampling (4:2:0); 1: 4:2:2 like the field.
BENCHMARK(BM_JpegDecode)->ArgName("sampling422")->Arg(0)->Arg(1);

// The stages apart: entropy decoding, and reconstruction per vector path.
void BM_WaveletEntropy(benchmark::State& state) {
    WaveletFieldBands bands;
    const std::vector<uint8_t>& f = Field();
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
    const std::vector<uint8_t>& f = Field();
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
BENCHMARK(BM_WaveletReconstruct)->ArgName("simd")->Arg(0)->Arg(1)->Arg(2);

// Console output plus the ratio of the two decoders at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) m_times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // CPU time (the machine may be shared); the median when repeated.
    const double* Time(const std::string& name) const {
        auto it = m_times.find(name + "_median");
        if (it == m_times.end()) it = m_times.find(name);
        return it == m_times.end() ? nullptr : &it->second;
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double* w = Time("BM_WaveletDecodeField");
        for (const char* name : {"BM_JpegDecode/sampling422:0", "BM_JpegDecode/sampling422:1"}) {
            const double* j = Time(name);
            if (w && j) std::printf("wavelet / %s = %.3f (CPU time)\n", name, *w / *j);
        }
        if (w) std::printf("one core decodes %.0f fields/s (64 panes at 30 fields/s need 1920)\n", 1e9 / *w);
    }

private:
    std::map<std::string, double> m_times;
};

// RGB PSNR of a 720 x 288 picture against the test picture.
double Psnr(const std::vector<uint8_t>& rgb) {
    double se = 0;
    const std::vector<uint32_t>& pic = Picture();
    for (size_t i = 0; i < pic.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = rgb[3 * i + c] - static_cast<double>((pic[i] >> (16 - 8 * c)) & 0xFF);
            se += d * d;
        }
    return 10 * std::log10(255.0 * 255.0 * 3 * static_cast<double>(pic.size()) / se);
}

// RGB PSNR of a field at full luma resolution.
double FieldPsnr(const std::vector<uint8_t>& field) {
    WaveletFieldBands bands;
    bands.Layout(true);
    WaveletDecodeBands(field.data(), static_cast<int>(field.size()), bands);
    std::vector<uint32_t> packed(360 * 288);
    WaveletReconstructor recon;
    recon.Run(bands, packed.data(), WaveletSimdSupported());
    std::vector<uint8_t> rgb(static_cast<size_t>(WAVELET_FIELD_WIDTH) * WAVELET_PAL_HEIGHT * 3);
    for (size_t k = 0; k < packed.size(); ++k) {
        const uint32_t w = packed[k];
        for (int j = 0; j < 2; ++j) {
            const uint32_t px = ConvertYCbCrPixel(j ? w >> 24 : (w >> 8) & 0xFF, w & 0xFF, (w >> 16) & 0xFF);
            for (int c = 0; c < 3; ++c) rgb[3 * (2 * k + j) + c] = static_cast<uint8_t>(px >> (16 - 8 * c));
        }
    }
    return Psnr(rgb);
}

double JpegPsnr(const std::vector<uint8_t>& jpg) {
    std::vector<uint8_t> bgrx(static_cast<size_t>(WAVELET_FIELD_WIDTH) * WAVELET_PAL_HEIGHT * 4);
    DecodeJpeg(jpg, bgrx);
    std::vector<uint8_t> rgb(static_cast<size_t>(WAVELET_FIELD_WIDTH) * WAVELET_PAL_HEIGHT * 3);
    for (size_t i = 0; i < bgrx.size() / 4; ++i)
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = bgrx[4 * i + 2 - c];
    return Psnr(rgb);
}

// The coarsest quantiser (to 1/64 of the range searched) whose field is at
// least as good as the quality-75 JPEG, so both decoders get the same picture
// at the same quality.
int MatchedQuantiser() {
    static const int s_q = [] {
        const double target = JpegPsnr(EncodeJpeg(75, false));
        int good = 64, bad = 32767;
        while (bad - good > 64) {
            const int mid = (good + bad) / 2;
            if (FieldPsnr(CWaveletEncoder::EncodeRgb(Picture().data(), true, mid)) >= target) good = mid;
            else bad = mid;
        }
        return good;
    }();
    return s_q;
}

void PrintQuality() {
    const std::vector<uint8_t> jpg = EncodeJpeg(75, false);
    std::printf("quality: wavelet quantiser %d %zu bytes %.2f dB, JPEG quality 75 %zu bytes %.2f dB (RGB PSNR)\n",
                MatchedQuantiser(), Field().size(), FieldPsnr(Field()), jpg.size(), JpegPsnr(jpg));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PrintQuality();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

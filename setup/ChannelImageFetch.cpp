/*
 * Fetches one still picture per channel from a unit over HTTP and keeps them in a store guarded by
 * a mutex. The caller starts a worker, waits for a limited time and breaks off the request if the
 * worker is late. For each channel the worker requests a frame, plans from the reply headers
 * whether and how to use it, decodes it, scales it to full width and stores it. Rendering is
 * paused for the whole run.
 */
#include "setup/ChannelImageFetch.h"

#include <condition_variable>
#include <thread>

#include "dvr/StreamFrameReply.h"
#include "platform/WorkerThread.h"
#include "video/WaveletCodec.h"

const uint8_t* CChannelStills::Picture(int channel) const {
    std::lock_guard<std::mutex> lock(m_cs);
    // Null stands for a channel out of range or without a picture. Otherwise the pointer leads
    // into the store's own buffer, which a later store or clear of that channel changes.
    if (channel < 0 || channel >= 16 || m_Pictures[static_cast<size_t>(channel)].empty()) return nullptr;
    return reinterpret_cast<const uint8_t*>(m_Pictures[static_cast<size_t>(channel)].data());
}

void CChannelStills::Store(int channel, const uint32_t* picture) {
    if (channel < 0 || channel >= 16) return;
    std::lock_guard<std::mutex> lock(m_cs);
    // The source must hold a full picture of kValues values.
    m_Pictures[static_cast<size_t>(channel)].assign(picture, picture + kValues);
}

void CChannelStills::Clear() {
    std::lock_guard<std::mutex> lock(m_cs);
    for (auto& p : m_Pictures) p.clear();
}

ChannelStillPlan PlanChannelStill(const StreamFrameReply& r, int channel) {
    ChannelStillPlan p;
    if (r.bRefused) {
        p.refused = true;
        return p;
    }
    const int sub = r.nSubInfo.value_or(0);
    // Values from 128 up mark a frame shared by two channels, with the partner's number in the low
    // four bits: 133 names channel 5.
    p.dual = sub >= 128;
    p.partner = p.dual && (sub & 15) == channel;
    int status = r.nStatus.value_or(0);
    // The partner's status sits in the high four bits, so the halves are swapped to bring it low:
    // 0x42 becomes 0x24. Values below 16 stay as they are.
    if (p.partner)
        status = status >= 16 ? ((status << 4) & 0xF0) | ((status >> 4) & 0x0F) : status & 0x0F;
    p.status = status;
    const int mode = r.nVideoMode.value_or(0);
    p.pal = mode & 1;
    const bool noSignalBit = p.partner ? (mode >> 14 & 1) : (mode >> 13 & 1);
    // The bit alone does not skip the picture; status bit 3 must be set or the low three bits must
    // all be zero. A status of 2 is still decoded.
    if (noSignalBit && ((status & 8) || !(status & 7))) p.skip = true;
    if (r.nContentLength < 1 || r.nContentLength > kMaxLiveField) p.skip = true;
    return p;
}

void CopyChannelStill(const uint32_t* decoded, bool dual, bool partner, bool ntsc, uint32_t* out) {
    constexpr int w = 704, h = 281;
    if (!dual) {
        std::copy(decoded, decoded + size_t{w} * h, out);
        return;
    }
    const int m = ntsc ? 16 : 20;
    // Stretches one half of a shared frame to full width, leaving out its last m columns. For NTSC
    // the factor is 336 / 704, so output column 703 reads source column 335, or 687 for the
    // partner.
    const float f = static_cast<float>(352 - m) / 704.0f;
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < w; ++k) {
            const int col = (partner ? 352 : 0) + static_cast<int>(static_cast<float>(k) * f);
            out[size_t(y) * w + size_t(k)] = decoded[size_t(y) * w + size_t(col)];
        }
}

CChannelImageFetch::CChannelImageFetch(const ISetupUnitTree& units, CChannelStills& stills, Hooks hooks)
    : m_Units(units), m_Stills(stills), m_Hooks(std::move(hooks)) {}

CChannelImageFetch::~CChannelImageFetch() = default;

std::vector<int> CChannelImageFetch::RequestedChannels() const {
    std::lock_guard<std::mutex> lock(m_csRequested);
    return m_Requested;
}

int CChannelImageFetch::ChannelImageThread(const SetupUnitView& unit, bool ntsc, CHttpClient& http,
                                           const std::atomic<bool>& stop) {
    const int channels = unit.modelCode == 900 || unit.modelCode == 910 || unit.modelCode == 920 ? 9 : 16;
    std::vector<uint32_t> decoded(CChannelStills::kValues), picture(CChannelStills::kValues);
    CWaveletCodec codec;
    HttpResponse resp;
    int tried = 0;
    for (int c = 0; c < channels && !stop.load(std::memory_order_acquire); ++c) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        {
            std::lock_guard<std::mutex> lock(m_csRequested);
            // Noted before the request goes out, so channels that fail are listed as well.
            m_Requested.push_back(c);
        }
        const HttpError e = http.Get(unit.host, unit.port, "/cgi-bin/live-cgi?Ch:" + std::to_string(c), resp);
        if (e == HttpError::Aborted) break;
        // Without a connection the rest is pointless. It counts as a failure only if no earlier
        // request got past connecting; otherwise the pictures already stored stand.
        if (e == HttpError::Connect || e == HttpError::BadAddress) return tried ? 0 : 1;
        ++tried;
        // Any other error costs only this channel.
        if (e != HttpError::None || !resp.bHeadersComplete) continue;
        StreamFrameReply reply;
        if (!ParseStreamFrameReply(resp.strHeaders, false, reply)) continue;
        const ChannelStillPlan plan = PlanChannelStill(reply, c);
        // A refusal ends the run for all remaining channels.
        if (plan.refused) return 1;
        // A body shorter than its length is not decoded.
        if (plan.skip || resp.body.size() < reply.nContentLength) continue;
        // The buffer is reused, so pixels the decoder leaves untouched would otherwise show the
        // previous channel.
        std::fill(decoded.begin(), decoded.end(), 0);
        int rc = 0;
        {
            // Held for the decoding only, so other users of the codec never wait on the network.
            std::lock_guard<std::mutex> lock(CodecMutex());
            // The unit's own model: the decoder's output window depends on it.
            rc = codec.DecodeField(resp.body.data(), static_cast<int>(reply.nContentLength), decoded.data(),
                                   plan.pal ? 1 : 0, unit.modelCode, 1);
        }
        if (rc != WAVELET_OK) continue;
        CopyChannelStill(decoded.data(), plan.dual, plan.partner, ntsc, picture.data());
        m_Stills.Store(c, picture.data());
    }
    return 0;
}

void CChannelImageFetch::FetchChannelImages(int site, int unitIndex) {
    SetupUnitView unit;
    // An unknown unit leaves the requested list and the last result as they were.
    if (!m_Units.GetUnit(site, unitIndex, unit)) return;
    {
        std::lock_guard<std::mutex> lock(m_csRequested);
        m_Requested.clear();
    }
    HttpOptions options;
    options.nReceiveTimeoutMs = m_nReceiveTimeoutMs;
    options.bKeepAlive = true;
    options.nMaxBodyBytes = kMaxLiveField;
    options.nMaxHeaderBytes = 4096;
    CHttpClient http(options);
    // Leaves before rendering is paused, so nothing has to be resumed here.
    if (!http.IsValid()) {
        if (m_Hooks.showMessage) m_Hooks.showMessage(IDS_STILLS_NO_SESSION);
        return;
    }
    // Asked before the worker starts, so the hook runs on the calling thread; without a hook NTSC
    // is assumed.
    const bool ntsc = m_Hooks.isNtsc ? m_Hooks.isNtsc() : true;
    if (m_Hooks.setRenderPaused) m_Hooks.setRenderPaused(true);
    std::atomic<bool> stop{false};
    std::mutex cs;
    std::condition_variable cv;
    bool done = false;
    int result = 0;
    CWorkerThread worker;
    // The lambda refers to locals of this function, so both branches below stop the worker before
    // these go out of scope.
    worker.Start([&] {
        const int r = ChannelImageThread(unit, ntsc, http, stop);
        std::lock_guard<std::mutex> lock(cs);
        result = r;
        done = true;
        cv.notify_all();
    });
    bool inTime = false;
    {
        std::unique_lock<std::mutex> lock(cs);
        // The predicate covers a worker that finishes before the wait begins, as well as spurious
        // wake-ups.
        inTime = cv.wait_for(lock, m_Wait, [&] { return done; });
    }
    if (!inTime) {
        // Breaks a request that waits on the network; the worker then ends and is joined.
        stop.store(true, std::memory_order_release);
        // The stop flag is already set when the request breaks, so the loop does not go on to
        // another channel.
        worker.Stop([&] { http.Abort(); });
        // Set after the worker has been stopped, so it replaces whatever the worker reported.
        result = -1;
    } else {
        worker.Stop();
    }
    if (m_Hooks.setRenderPaused) m_Hooks.setRenderPaused(false);
    m_nLastResult = result;
    // Covers both a failed run (1) and one that ran out of time (-1).
    if (result != 0 && m_Hooks.showMessage) m_Hooks.showMessage(IDS_STILLS_NO_SERVER);
}

// The reply-header reader and the live reply rules on arbitrary header text:
// the first byte picks the channel and the unit's model, the rest is the raw
// header block as a unit could send it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dvr/Downloader.h"
#include "dvr/ReplyHeaders.h"
#include "dvr/StreamFrameReply.h"
#include "tests/dvr/FakeScreen.h"
#include "tests/dvr/FakeStreamHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int ch = data[0] & 0x0F;
    const bool nine = (data[0] & 0x10) != 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    StreamFrameReply r;
    for (bool playback : {false, true}) {
        if (ParseStreamFrameReply(text, playback, r)) {
            (void)LiveTitle(r.title);
            (void)PlaybackTitle(r.title);
        }
    }
    (void)HeaderWindow(text, "RetString:", 2);
    (void)LeadingNumber(text);

    static CFakeStreamHost host;
    static CFakeScreen screen;
    static FrameQueue queue;
    DownloaderUnit unit;
    unit.m_strHost = "127.0.0.1";
    unit.m_nModelCode = nine ? 910 : 1610;
    host.m_wSave = static_cast<uint16_t>(data[0] << 8);
    CDownloader d(0, 0, unit, host, queue, screen);
    d.m_bRun = 1;
    HttpResponse resp;
    resp.strHeaders = text;
    resp.bHeadersComplete = true;
    resp.nStatus = 200;
    if (auto n = ContentLengthOf(text); n && *n <= kMaxLiveField) resp.body.assign(*n, 0x5A);
    for (int pass = 0; pass < 2; ++pass) {
        int c = (ch + pass) % d.ChannelCount();
        d.ProcessLiveReply(c, HttpError::None, resp);
        RenderChannelState st;
        d.GetChannelState(c, st);
        // Whatever the unit says, the partner is one of its channels.
        if (st.m_nPartner >= d.ChannelCount()) __builtin_trap();
        uint32_t len = 0;
        if (d.GetChannelField(c, len) && len > kMaxLiveField) __builtin_trap();
    }
    std::lock_guard<std::mutex> lock(queue.m_csFrameQueue);
    queue.Reset();
    return 0;
}

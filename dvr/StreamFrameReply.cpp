/*
 * Turns the header text of a field reply into a StreamFrameReply. The length limit and
 * Content-Length decide whether the reply counts at all; the other fields are optional and stay
 * unset when their name is missing. Live and playback replies differ in window widths and in how a
 * title without CR is treated.
 */
#include "dvr/StreamFrameReply.h"

#include "dvr/ReplyHeaders.h"

namespace {

int Digits(std::string_view w, size_t at, size_t n) {
    // A window cut short by the end of the text gives 0 for the missing parts; substr would throw
    // for a start beyond it.
    if (at >= w.size()) return 0;
    return LeadingNumber(w.substr(at, n));
}

std::string TitleFrom(std::optional<std::string_view> window, bool bWholeWithoutCr) {
    if (!window || window->empty() || window->front() == '\n') return {};
    size_t cr = window->find('\r');
    if (cr == std::string_view::npos) return bWholeWithoutCr ? std::string(*window) : std::string();
    return std::string(window->substr(0, cr));
}

}  // namespace

DvrTime ParseDvrTime(std::string_view w) {
    // Parts are taken by position and separators are not checked: in "2024-03-09 14:05:07" the
    // month is read at 5 and the hour at 11.
    DvrTime t;
    t.nYear = Digits(w, 0, 4);
    t.nMonth = Digits(w, 5, 2);
    t.nDay = Digits(w, 8, 2);
    t.nHour = Digits(w, 11, 2);
    t.nMinute = Digits(w, 14, 2);
    t.nSecond = Digits(w, 17, 2);
    return t;
}

std::string LiveTitle(std::optional<std::string_view> window) { return TitleFrom(window, false); }
std::string PlaybackTitle(std::optional<std::string_view> window) { return TitleFrom(window, true); }

bool ParseStreamFrameReply(std::string_view text, bool bPlayback, StreamFrameReply& out) {
    out = StreamFrameReply{};
    if (text.size() > kMaxStreamHeaderText) return false;
    std::optional<uint32_t> length = ContentLengthOf(text);
    if (!length) return false;
    out.nContentLength = *length;
    out.bRefused = HasPhrase(text, "RetString: 5");
    if (auto w = HeaderWindow(text, "RetString:", 2)) {
        out.bRetOk = *w == "ok";
        out.bRetReconnect = *w == "-4";
    }
    if (auto w = HeaderWindow(text, "RSubInfo:", 3)) out.nSubInfo = LeadingNumber(*w);
    // Two characters suffice for a playback channel: "7" followed by CR reads as 7.
    if (auto w = HeaderWindow(text, "VideoMode:", bPlayback ? 2 : 5)) out.nVideoMode = LeadingNumber(*w);
    if (auto w = HeaderWindow(text, "RStatus:", 3)) out.nStatus = LeadingNumber(*w);
    out.title = HeaderWindow(text, "CameraTitle:", bPlayback ? 16 : 17);
    if (auto w = HeaderWindow(text, "RTime:", 19)) out.time = ParseDvrTime(*w);
    return true;
}

// The unit's event log replies: pages, the summary and blocks as the Log
// View reads them. The input is split into replies at NUL bytes; every Get
// answers the next one. Rows, entries and lines never go past what the
// replies hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/LogViewModel.h"

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

class CReplayOwner : public ISetupOwner {
public:
    std::vector<std::string> replies;
    size_t next = 0;
    std::string SendCommand(int, int, std::string_view path, std::string_view) override {
        if (path.find("Get:") == std::string_view::npos) return "OK";
        return next < replies.size() ? replies[next++] : std::string();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReplayOwner owner;
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            owner.replies.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(static_cast<char>(data[i]));
        }
    }
    owner.replies.push_back(cur);
    size_t totalDigits = 0;
    for (const auto& r : owner.replies) totalDigits += r.size();

    CLogViewModel log(owner, 0, 0, size % 3);
    log.Search(2024, 3, 1, 1);
    log.Next();
    log.Previous();
    log.Previous();
    // Each row is 16 digits of some reply.
    Check(log.Rows().size() * 16 <= totalDigits);
    for (const LogRow& r : log.Rows()) {
        Check(r.blank || (r.time.size() >= 19 && r.time.size() <= 23));
        const int64_t s = CLogViewModel::PlaybackSeconds(CLogViewModel::PlaybackTime(r));
        Check(r.blank ? s == -1 : true);
    }
    std::vector<CLogViewModel::SummaryEntry> summary;
    if (log.GetLogSummary(summary)) Check(summary.size() * 10 <= totalDigits);
    for (const auto& reply : owner.replies) {
        const std::string lines = log.BlockLines(reply, 30);
        Check(lines.size() <= 30 * 200);
    }
    return 0;
}

// Raw reply headers from a unit through the reply parser, then the frame
// decoder and the page parsers that read the result by position.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup/SetupCommandFrame.h"
#include "setup/SetupReply.h"
#include "setup/SystemInfoModel.h"
#include "setup/TelemetrySetupModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool isGet = data[0] & 1;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto parsed = ParseSetupReply(text, isGet);
    // The decoders also see the raw text, as a reply that passed would be.
    for (std::string_view reply : {std::string_view(parsed ? *parsed : std::string_view{}), text}) {
        SetupCommandFrame f = SetupCommandFrame::FromReply(reply);
        if (f.data.size() > reply.size()) __builtin_trap();
        (void)SetupReplyChecksumMatches(reply);
        for (size_t k = 0; k < 80; ++k) (void)SetupReplyByte(reply, k);
        CSystemInfoModel sys;
        sys.ParsePropertyBlock(0x70, reply);
        CTelemetrySetupModel tel;
        tel.ParsePropertyBlock(0x72, reply);
        if (tel.m_strPortA.size() > 30 || tel.m_strPortB.size() > 30) __builtin_trap();
    }
    return 0;
}

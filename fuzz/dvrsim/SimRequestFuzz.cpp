// The simulator's request reader on arbitrary bytes from a peer: heads,
// bodies, pipelined requests, raw first lines; then the percent and Base64
// decoders on the same bytes.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/dvrsim/SimHttp.h"
#include "tools/dvrsim/SimRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept below a socket buffer, so the whole input is written before reading.
    if (size > 32 * 1024) return 0;
    static const std::atomic<bool> s_stop{false};
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
    if (size && ::send(sv[1], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) std::abort();
    ::shutdown(sv[1], SHUT_WR);
    {
        CSimConnection conn(sv[0], 1, s_stop);
        for (int n = 0; n < 64; ++n) {
            SimRequest req;
            std::string first;
            // The peer has closed: nothing is ever waited for.
            int r = conn.ReadRequest(req, first, 0, CSimRegistry::Get().RawPrefixes());
            if (r == 2) {
                char buf[256];
                while (conn.Recv(buf, sizeof buf, 0) > 0) {
                }
                break;
            }
            if (r != 1) break;
            if (req.strPath.size() > size || req.strQuery.size() > size) std::abort();
            req.Header("Host");
        }
    }
    ::close(sv[1]);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (PercentDecode(text).size() > size) std::abort();
    if (Base64Decode(text).size() > size * 3 / 4 + 1) std::abort();
    return 0;
}

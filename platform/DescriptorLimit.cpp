/*
 * Reads the soft descriptor limit and can lift it to the hard one, which needs no privileges.
 */
#include "platform/DescriptorLimit.h"

#include <sys/resource.h>

#include <climits>
#include <mutex>

int DescriptorLimit() {
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return 1024;
    // An unlimited or oversized value becomes INT_MAX, since the cast would otherwise garble it.
    return rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > INT_MAX ? INT_MAX : static_cast<int>(rl.rlim_cur);
}

int RaiseDescriptorLimit() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        rlimit rl{};
        if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
            rl.rlim_cur = rl.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &rl);
        }
    });
    return DescriptorLimit();
}

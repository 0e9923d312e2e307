// The first bytes shape a connection tree, the rest is a session file applied to it.
#include <cstdlib>
#include <cstring>

#include "addressbook/SiteStateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t nSites = data[0] % 17;
    if (size < 1 + nSites) return 0;
    std::vector<ConnSite> tree(nSites);
    for (size_t s = 0; s < nSites; ++s) tree[s].units.resize(data[1 + s] % 9);
    std::span<const uint8_t> file(data + 1 + nSites, size - 1 - nSites);
    if (ApplySiteStateFile(file, tree, (data[0] & 0x80) != 0)) {
        auto bytes = BuildSiteStateFile(tree);
        if (bytes.size() > file.size()) std::abort();
        if (data[0] & 0x80 && std::memcmp(bytes.data(), file.data(), bytes.size()) != 0) std::abort();
    }
    return 0;
}

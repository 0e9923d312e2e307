/*
 * Finds this machine's IPv4 and hardware addresses as text by walking the interface list. Both
 * lookups take the first entry that fits, so with several adapters the system's order decides.
 * Only the IP lookup has a fallback, resolving the host name.
 */
#include "platform/NetworkInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {
// The address is stored in network order, so its bytes already stand in reading order.
std::string Dotted(const in_addr& a) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&a.s_addr);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

std::string HostNameAddress() {
    char name[51] = {};
    // The spare byte keeps the name terminated even if it is cut.
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    struct addrinfo hints = {};
    hints.ai_family = AF_INET;
    struct addrinfo* res = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) return "";
    std::string text = Dotted(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr);
    ::freeaddrinfo(res);
    return text;
}
}  // namespace

std::string LocalIpText() {
    // Many systems map the host name to a loopback address, which no unit can
    // report to; an interface address comes first for that reason.
    struct ifaddrs* list = nullptr;
    std::string text;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            // An interface without an address has a null ifa_addr.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
            text = Dotted(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr);
            break;
        }
        ::freeifaddrs(list);
    }
    return text.empty() ? HostNameAddress() : text;
}

MacLookup LocalMacText(std::string& out) {
    out.clear();
    struct ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return MacLookup::NotSupported;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // Unlike the IP lookup, this does not ask for IFF_UP: an adapter that is down still
        // counts.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        auto* ll = reinterpret_cast<sockaddr_ll*>(i->ifa_addr);
        if (ll->sll_halen < 6) continue;
        const unsigned char* a = ll->sll_addr;
        if (!(a[0] | a[1] | a[2] | a[3] | a[4] | a[5])) continue;
        // Twelve hex digits and the terminating zero.
        char text[13];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        out = text;
        break;
    }
    ::freeifaddrs(list);
    return out.empty() ? MacLookup::NoAdapter : MacLookup::Ok;
}

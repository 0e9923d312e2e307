#pragma once
// The client's own network identity: the address text units are told to report
// to, and the hardware address sent with camera-control requests.
#include <string>

// The first IPv4 address of an interface that is up and not loopback, as
// "%d.%d.%d.%d"; when there is none, the first address the host name resolves
// to. Empty when both fail.
std::string LocalIpText();

enum class MacLookup { Ok, NoAdapter, NotSupported };

// Twelve upper-case hex digits of the first non-loopback interface that has a
// hardware address ("%02X" x 6). Empty text on failure, with the reason.
MacLookup LocalMacText(std::string& out);

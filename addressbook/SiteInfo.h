#pragma once
// One site of the address book: a named group of at most 8 unit links. The
// three link lists are parallel; entry j of each describes the j-th unit.
#include <cstdint>
#include <string>
#include <vector>

struct SiteInfo {
    std::string name;  // unique among the sites (case-sensitive)
    std::string notes;
    std::vector<std::string> unitAddresses;
    std::vector<int32_t> unitPorts;
    std::vector<int32_t> uniqueIden;

    size_t LinkCount() const { return unitAddresses.size(); }
    bool operator==(const SiteInfo&) const = default;
};

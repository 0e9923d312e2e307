#pragma once
// The address-book file ("<name>ar.bin"): a header text (the download folder at
// the time of saving, ignored on load), the units, then the sites with their
// links. Texts are a 16-bit byte count followed by the bytes. Unit indexes are
// not stored: the reader numbers the units by position and ties each link to
// the first unit with the same address and port.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "addressbook/SiteInfo.h"
#include "addressbook/UnitInfo.h"

struct AddressBookData {
    std::string header;
    std::vector<UnitInfo> units;
    std::vector<SiteInfo> sites;
    int droppedLinks = 0;  // links that named no unit; not kept
};

// Reads a whole file. A file cut short, with bytes after its last site, or
// beyond the limits the editors keep (16 sites, 8 links a site, 259-byte
// texts), is refused as a whole: false,
// out left empty and error saying why. A 0-byte file is an empty book.
bool ParseAddressBook(std::span<const uint8_t> bytes, AddressBookData& out, std::string& error);

std::vector<uint8_t> BuildAddressBook(const std::string& header, const std::vector<UnitInfo>& units,
                                      const std::vector<SiteInfo>& sites);

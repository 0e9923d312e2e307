// Any file either loads whole or is refused; what loads saves and reloads the same.
#include <cstdlib>

#include "addressbook/AddressBookFile.h"

// A parsed book is rebuilt from its header, units and sites, and the result is parsed again and
// compared with the first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AddressBookData book;
    std::string error;
    if (!ParseAddressBook(std::span(data, size), book, error)) {
        if (!book.units.empty() || !book.sites.empty() || error.empty()) std::abort();
        return 0;
    }
    // A site's three unit lists run in parallel, so their lengths must agree.
    for (const SiteInfo& s : book.sites)
        if (s.unitAddresses.size() != s.unitPorts.size() || s.unitPorts.size() != s.uniqueIden.size()) std::abort();
    auto bytes = BuildAddressBook(book.header, book.units, book.sites);
    AddressBookData again;
    if (!ParseAddressBook(bytes, again, error)) std::abort();
    // The first parse may report dropped links; the rebuilt file must have none.
    if (again.units != book.units || again.sites != book.sites || again.droppedLinks != 0) std::abort();
    return 0;
}

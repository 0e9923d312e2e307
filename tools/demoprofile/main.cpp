// Seeds a demo profile's address book with the units a simulator config
// serves: one site per "site = ..." name, in the order they first appear.
// An address book already there is left alone.
//   demoprofile --config tools/dvrsim/demo.conf --data <data folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "addressbook/AddressBookFile.h"
#include "platform/DataFiles.h"
#include "tools/dvrsim/SimConfig.h"

// Reads two options, loads the simulated units from the config, and turns them into unit and site
// records that are written together as one address book. A site repeats its units' address, port
// and number in three lists, which must grow together so that one index means one unit. The exit
// code is 2 for a missing option, 1 for a failed read or write, and 0 for success or a book
// already present.
int main(int argc, char** argv) {
    std::string config, data;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--config")) config = argv[i + 1];
        else if (!std::strcmp(argv[i], "--data")) data = argv[i + 1];
    }
    if (config.empty() || data.empty()) {
        std::fprintf(stderr, "usage: demoprofile --config FILE --data FOLDER\n");
        return 2;
    }
    const std::string book = data + "/adminar.bin";
    // Checked before the config is read, so a repeat run succeeds even when the config is gone or
    // broken.
    if (FileExists(book)) return 0;
    std::vector<SimUnitConfig> units;
    std::string error;
    if (!LoadSimConfigFile(config, units, error)) {
        std::fprintf(stderr, "demoprofile: %s\n", error.c_str());
        return 1;
    }
    std::vector<UnitInfo> infos;
    std::vector<SiteInfo> sites;
    for (size_t i = 0; i < units.size(); ++i) {
        const SimUnitConfig& u = units[i];
        UnitInfo info;
        info.unitDesc = u.strName;
        info.address = u.strAddress;
        info.port = u.nPort;
        info.unitId = u.strId;
        info.unitPassword = u.strPassword;
        // Numbered from 1 in config order: the third unit gets 3, whatever its site.
        info.uniqueIden = static_cast<int32_t>(i + 1);
        infos.push_back(info);
        auto it = u.extra.find("site");
        const std::string site = it != u.extra.end() ? it->second : std::string("Demo");
        SiteInfo* s = nullptr;
        for (SiteInfo& x : sites)
            if (x.name == site) s = &x;
        if (!s) {
            sites.push_back(SiteInfo{});
            // Taken after push_back, which may move the elements; the pointer is not kept past
            // this unit.
            s = &sites.back();
            s->name = site;
        }
        s->unitAddresses.push_back(info.address);
        s->unitPorts.push_back(info.port);
        s->uniqueIden.push_back(info.uniqueIden);
    }
    std::error_code ec;
    // With ec passed, a failure here does not throw; the write below decides the outcome.
    std::filesystem::create_directories(data, ec);
    if (!WriteFileAtomic(book, BuildAddressBook(data + "/", infos, sites), &error)) {
        std::fprintf(stderr, "demoprofile: %s: %s\n", book.c_str(), error.c_str());
        return 1;
    }
    std::printf("demo address book: %s (%zu units, %zu sites)\n", book.c_str(), infos.size(), sites.size());
    return 0;
}

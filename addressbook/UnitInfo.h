#pragma once
// One DVR unit of the address book. The unit index is given by position when
// the book is loaded and is not stored in the file.
#include <cstdint>
#include <string>

struct UnitInfo {
    std::string unitDesc;       // shown as the unit's name everywhere
    std::string address;        // host name or IP address
    int32_t port = 80;          // HTTP port
    int32_t watchOption = 1;    // open the event channel after log-in
    int32_t connectOption = 1;  // stored and copied, nothing depends on it
    int32_t alarmOption = 1;    // alarm and motion events switch the view to its site
    std::string unitId;         // DVR user ID
    std::string unitPassword;   // DVR password: never traced or shown
    std::string phone;
    std::string street;
    std::string city;
    std::string state;
    std::string zip;
    std::string country;
    std::string notes;
    int32_t uniqueIden = -1;  // -1 until the record is committed

    bool operator==(const UnitInfo&) const = default;
};

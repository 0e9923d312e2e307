#pragma once
// What a setup page needs of its owner: the one setup transaction.
#include <string>
#include <string_view>

class ISetupOwner {
public:
    virtual ~ISetupOwner() = default;
    // Sends one request of the setup CGI (path and data text) for the unit at
    // (site, unit). Returns the block frame for a Get, "OK" for the other
    // paths, and empty text when the transaction failed.
    virtual std::string SendCommand(int site, int unit, std::string_view path, std::string_view data) = 0;
};

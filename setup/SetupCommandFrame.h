#pragma once
// The hex text of every setup request and reply: command byte, length byte,
// data bytes and a checksum of (command + length + data) & 0xFF, two hex
// digits a byte with no separators.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SetupCommandFrame {
    uint8_t command = 0;
    uint8_t length = 0;  // as sent; normally data.size()
    std::vector<uint8_t> data;

    // A frame whose length byte counts its data (at most 255 bytes of data).
    static SetupCommandFrame Make(uint8_t command, std::vector<uint8_t> data = {});

    uint8_t Checksum() const;

    // Hex text in the case the code asks for (upper case for 0x90-0x93).
    std::string ToText() const;
    std::string ToText(bool upperCase) const;

    // Reads a reply frame by position. Data runs from byte 2 to the byte
    // before the last one, which is the checksum; the length byte is kept as
    // sent and not trusted (some replies carry more data than it can count).
    static SetupCommandFrame FromReply(std::string_view reply);
};

// Byte k of a reply: the two digits at offset 2k. Digits past the end count
// as missing, so a short reply reads 0 there rather than out of bounds.
uint8_t SetupReplyByte(std::string_view reply, size_t k);

// Data byte k of a reply (byte 2 + k).
inline uint8_t SetupReplyData(std::string_view reply, size_t k) { return SetupReplyByte(reply, k + 2); }

// True when the last two digits equal the sum of every byte before them.
bool SetupReplyChecksumMatches(std::string_view reply);

// The Set text of a zero-length control frame (80 00 80, 96 00 96, ...).
std::string SetupControlFrame(uint8_t command);

/*
 * Converts setup frames between bytes and hex text. A request goes from Make through ToText, which
 * appends the checksum last. A reply stays text and is read by position through SetupReplyByte, on
 * which both FromReply and the checksum test rest.
 */
#include "setup/SetupCommandFrame.h"

#include "dvr/HexText.h"
#include "setup/SetupCommandCode.h"

namespace {
void AppendHex(std::string& out, uint8_t b, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0xF]);
}
}  // namespace

SetupCommandFrame SetupCommandFrame::Make(uint8_t command, std::vector<uint8_t> data) {
    SetupCommandFrame f;
    f.command = command;
    f.length = static_cast<uint8_t>(data.size());
    f.data = std::move(data);
    return f;
}

uint8_t SetupCommandFrame::Checksum() const {
    // Summed in unsigned and then cut to eight bits: command 0x90 with the one data byte 0xFF
    // gives 0x90 + 0x01 + 0xFF = 0x190, sent as 90.
    unsigned sum = command + length;
    for (uint8_t b : data) sum += b;
    return static_cast<uint8_t>(sum & 0xFF);
}

std::string SetupCommandFrame::ToText() const { return ToText(SetupFrameUsesUpperCase(command)); }

std::string SetupCommandFrame::ToText(bool upperCase) const {
    std::string out;
    out.reserve((data.size() + 3) * 2);
    AppendHex(out, command, upperCase);
    AppendHex(out, length, upperCase);
    for (uint8_t b : data) AppendHex(out, b, upperCase);
    AppendHex(out, Checksum(), upperCase);
    return out;
}

uint8_t SetupReplyByte(std::string_view reply, size_t k) {
    // Tested before the doubling, so a huge k cannot wrap round to a valid offset.
    if (k > reply.size() / 2) return 0;
    size_t pos = 2 * k;
    if (pos >= reply.size()) return 0;
    return static_cast<uint8_t>(HexToInt(reply.substr(pos, 2)));
}

SetupCommandFrame SetupCommandFrame::FromReply(std::string_view reply) {
    SetupCommandFrame f;
    f.command = SetupReplyByte(reply, 0);
    f.length = SetupReplyByte(reply, 1);
    size_t bytes = reply.size() / 2;
    // Written as k + 1 < bytes because bytes - 1 would wrap for an empty reply. Eight digits yield
    // one data byte, k = 2.
    for (size_t k = 2; k + 1 < bytes; ++k) f.data.push_back(SetupReplyByte(reply, k));
    return f;
}

bool SetupReplyChecksumMatches(std::string_view reply) {
    // Six digits are the shortest frame: command, length and checksum.
    if (reply.size() < 6 || reply.size() % 2 != 0) return false;
    size_t bytes = reply.size() / 2;
    unsigned sum = 0;
    for (size_t k = 0; k + 1 < bytes; ++k) sum += SetupReplyByte(reply, k);
    return (sum & 0xFF) == SetupReplyByte(reply, bytes - 1);
}

std::string SetupControlFrame(uint8_t command) { return SetupCommandFrame::Make(command).ToText(); }

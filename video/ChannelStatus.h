#pragma once
// ChannelStatus: one byte per channel in a field. A stream client keeps the
// channel's own bits in the low nibble and its dual partner's in the high
// nibble; the client itself sets "not recording" and "blank" for channels
// without a picture. Only a clip record widens the value to 16 bits.
#include <cstdint>

enum ChannelStatus : uint8_t {
    CHANNEL_RECORDING = 0x01,
    CHANNEL_ALARM = 0x02,
    CHANNEL_MOTION = 0x04,
    CHANNEL_VIDEO_LOSS = 0x08,
    CHANNEL_NOT_RECORDING = 0x10,
    CHANNEL_BLANK = 0xFF,  // no picture and nothing to say: the label is blank
};

// The channel's own bits, and where the dual partner's bits sit.
constexpr int CHANNEL_OWN_BITS = 0x0F;
constexpr int CHANNEL_PARTNER_SHIFT = 4;
// The dual partner's video loss (its 0x08 in the high nibble).
constexpr int CHANNEL_PARTNER_VIDEO_LOSS = CHANNEL_VIDEO_LOSS << CHANNEL_PARTNER_SHIFT;
// Alarm or motion: a playback cell shows its label only for these.
constexpr int CHANNEL_EVENT_BITS = CHANNEL_ALARM | CHANNEL_MOTION;
// Recording, alarm or motion: any of them means the unit records the channel.
constexpr int CHANNEL_RECORD_BITS = CHANNEL_RECORDING | CHANNEL_ALARM | CHANNEL_MOTION;

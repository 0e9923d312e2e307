// The event record framer fed as a stream: the input is cut into writes at
// points taken from its first bytes, as a peer may split or join records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dvr/EventStreamFramer.h"
#include "dvr/EventText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool zem = data[0] & 1;
    size_t step = 1 + (data[0] >> 1) % 40;
    data += 1;
    size -= 1;
    CEventStreamFramer framer(zem);
    for (size_t pos = 0; pos < size; pos += step) {
        size_t n = size - pos < step ? size - pos : step;
        framer.Append(data + pos, n);
        EventPacket p;
        for (EventFrame f; (f = framer.Next(p)) != EventFrame::NeedMore;) {
            if (f != EventFrame::Record) continue;
            if (p.strField.size() != kEventFieldSize || !IsEventFieldValid(p.strField)) std::abort();
            DecodedEvent d = DecodeEvent(p.strField);
            if (d.rec.strTime.size() != 14 || d.strText.empty()) std::abort();
        }
        if (framer.Buffered() > kEventMaxRecordSize) std::abort();
    }
    return 0;
}

#pragma once
// Video fields the simulator serves.
#include <cstdint>
#include <vector>

// A valid field whose 42 bands are all empty: the field delimiter, the
// parity word (0x40 or 0x41), the rest of the 16-byte field header, then one
// empty-band block per band, each after a delimiter but the first.
void MakeEmptyField(int nParity, std::vector<uint8_t>& out);

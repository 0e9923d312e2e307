#include "tools/dvrsim/SimField.h"

#include "tools/dvrsim/SimRegistry.h"

namespace {

void PutWordBytes(std::vector<uint8_t>& out, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    out.push_back(b0);
    out.push_back(b1);
    out.push_back(b2);
    out.push_back(b3);
}

// Fields are read as little-endian words, most significant bit first, so the
// first byte of a block (its type) is the last of its four file bytes.
constexpr uint8_t kEmptyBand = 0x8F;
constexpr int kBands = 42;

SimRegistrar s_reg([](CSimRegistry& r) {
    r.SetFieldMaker([](const SimFieldRequest& req, std::vector<uint8_t>& out) {
        MakeEmptyField(static_cast<int>(req.nCounter & 1), out);
    }, 0);
});

}  // namespace

void MakeEmptyField(int nParity, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(4 + 16 + kBands * 8);
    PutWordBytes(out, 0xFF, 0xFF, 0xFF, 0xFF);
    PutWordBytes(out, 0x00, 0x00, 0x00, nParity ? 0x41 : 0x40);
    for (int i = 0; i < 3; ++i) PutWordBytes(out, 0, 0, 0, 0);
    for (int band = 0; band < kBands; ++band) {
        if (band > 0) PutWordBytes(out, 0xFF, 0xFF, 0xFF, 0xFF);
        PutWordBytes(out, 0x00, 0x00, 0x00, kEmptyBand);  // type, quantiser 0
    }
}

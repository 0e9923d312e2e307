#pragma once
// The decode call the main dialog makes for the engine: one field through a
// decoder context, holding the codec lock only around the call.
#include <cstdint>

class CWaveletCodec;

int DecodeFieldLocked(CWaveletCodec& codec, uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode,
                      int outputMode);

/*
 * Decodes one field while holding the shared codec mutex, so decodes made through here run one at
 * a time.
 */
#include "recorded/CodecFieldDecoder.h"

#include <mutex>

#include "video/WaveletCodec.h"

int DecodeFieldLocked(CWaveletCodec& codec, uint8_t* field, int bytes, uint32_t* out, bool pal, int modelCode,
                      int outputMode) {
    std::lock_guard<std::mutex> lock(CodecMutex());
    return codec.DecodeField(field, bytes, out, pal ? 1 : 0, modelCode, outputMode);
}

#include "video/CodecThread.h"
#include "video/WaveletCodec.h"

// Kept apart from the render thread so that programs which inject their own
// decoder do not link the codec.
FieldDecoder MakeCodecDecoder(CWaveletCodec& codec) {
    return [&codec](const uint8_t* pField, int nBytes, uint32_t* pOut, int bPal, int nModelCode) {
        std::lock_guard<std::mutex> lock(CodecMutex());
        return codec.DecodeField(pField, nBytes, pOut, bPal, nModelCode, 1);
    };
}

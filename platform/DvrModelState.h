#pragma once
// The model values of the unit or recording in view and the channel capacity:
// one object, held by the main dialog's state. Written by the model query
// (also from the playback stream thread) and by the recorded-video side when
// it opens a recording; read by the screen and the render thread: atomics.
#include <atomic>

struct DvrModelState {
    static constexpr int kFamily = 20;  // the only model family the client works with
    static constexpr int kDefaultModelCode = 1610;
    static constexpr int kDefaultCapacity = 16;

    std::atomic<int> m_nModelFamily{kFamily};
    std::atomic<int> m_nModelCode{kDefaultModelCode};
    std::atomic<int> m_nVideoStandard{0};  // 0 NTSC, other PAL
    std::atomic<int> m_nChannelCapacity{kDefaultCapacity};  // 9 or 16
};

#pragma once
// The model values of the unit or recording in view and the channel capacity:
// one object, held by the main dialog's state. Written by the model query
// (also from the playback stream thread) and by the recorded-video side when
// it opens a recording; read by the screen and the render thread: atomics.
#include <atomic>

// 900, 910 and 920 are the 9-channel units; every other code has 16.
constexpr bool IsNineChannelModel(int nModel) { return nModel == 900 || nModel == 910 || nModel == 920; }
constexpr int ChannelsForModel(int nModel) { return IsNineChannelModel(nModel) ? 9 : 16; }
// Pictures are 680 wide for models 900 and 1600, else 704; 236 high in NTSC, 281 in PAL.
constexpr int FrameWidthForModel(int nModel) { return (nModel == 900 || nModel == 1600) ? 680 : 704; }
constexpr int FrameHeightForStandard(int nStandard) { return nStandard == 0 ? 236 : 281; }

struct DvrModelState {
    static constexpr int kFamily = 20;  // the only model family the client works with
    static constexpr int kDefaultModelCode = 1610;
    static constexpr int kDefaultCapacity = 16;

    std::atomic<int> m_nModelFamily{kFamily};
    std::atomic<int> m_nModelCode{kDefaultModelCode};
    std::atomic<int> m_nVideoStandard{0};  // 0 NTSC, other PAL
    std::atomic<int> m_nChannelCapacity{kDefaultCapacity};  // 9 or 16
};

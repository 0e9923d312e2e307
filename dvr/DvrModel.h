#pragma once
// DVR model codes and what they fix: channels per unit, frame width; the
// model answer's family; the channel-capacity rule of the model query.
#include <cstdint>

#include "platform/DvrModelState.h"

constexpr int kDvrModelFamily = DvrModelState::kFamily;  // the only family the client works with
constexpr int kDefaultModelCode = DvrModelState::kDefaultModelCode;

// 900, 910 and 920 are the 9-channel units; every other code has 16.
constexpr bool IsNineChannelModel(int nModel) { return nModel == 900 || nModel == 910 || nModel == 920; }
constexpr int ChannelsForModel(int nModel) { return IsNineChannelModel(nModel) ? 9 : 16; }
constexpr int FrameWidthForModel(int nModel) { return (nModel == 900 || nModel == 1600) ? 680 : 704; }
constexpr int FrameHeightForStandard(int nStandard) { return nStandard == 0 ? 236 : 281; }

// The model answer v: family in the upper 16 bits (arithmetic shift), model
// code in the lower.
constexpr int ModelFamilyOf(int32_t v) { return v >> 16; }
constexpr int ModelCodeOf(int32_t v) { return v & 0xFFFF; }

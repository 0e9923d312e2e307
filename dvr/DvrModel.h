#pragma once
// The model answer's family and code (the rules of the codes themselves are
// with the model state, platform/DvrModelState.h).
#include <cstdint>

#include "platform/DvrModelState.h"

constexpr int kDvrModelFamily = DvrModelState::kFamily;  // the only family the client works with
constexpr int kDefaultModelCode = DvrModelState::kDefaultModelCode;

// The model answer v: family in the upper 16 bits (arithmetic shift), model
// code in the lower.
constexpr int ModelFamilyOf(int32_t v) { return v >> 16; }
constexpr int ModelCodeOf(int32_t v) { return v & 0xFFFF; }

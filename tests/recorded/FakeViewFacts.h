#pragma once
// The shared view facts a fake playback owner answers alike: a window, no
// stream, no still fetch, every channel shown, model 1610. The play state and
// view mode stay the owner's own.
#include "platform/ViewFacts.h"

class CFakeViewFacts : public virtual IViewFacts {
public:
    bool HasMainWindow() const override { return true; }
    bool IsConnected() const override { return false; }
    bool IsFetchingImages() const override { return false; }
    uint16_t GetViewMask() const override { return 0xFFFF; }
    int GetModelCode() const override { return 1610; }
};

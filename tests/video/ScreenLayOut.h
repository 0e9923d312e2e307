#pragma once
#include "tests/video/FakeScreenOwner.h"
#include "video/ui/VideoScreen.h"

// The screen of a main dialog at one size and split, cells laid out.
inline void LayOut(CVideoScreen& screen, FakeScreenOwner& owner, int nWidth, int nHeight, int nDivision) {
    screen.SetOwnerDialog(&owner);
    screen.resize(nWidth, nHeight);
    screen.InitMemoryDC(0);
    screen.SetDivision(nDivision, 0);
    screen.InitScreen(0, 0);
}

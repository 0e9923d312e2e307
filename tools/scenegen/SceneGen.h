#pragma once
// A busy street scene, harder on a coder than the built-in test picture: a
// brick wall with thin mortar lines, foliage down to single pixels, railings,
// sign lettering, gravel and camera noise. Deterministic for the same
// arguments, so benchmarks and their quality figures repeat.
#include <cstdint>
#include <vector>

// nWidth x nHeight pixels 0x00RRGGBB, rows top first; the scene is laid out
// for 720 x 288 and stretched to other sizes.
std::vector<uint32_t> MakeNaturalScene(int nWidth, int nHeight, uint32_t nSeed = 1);

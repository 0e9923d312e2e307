#pragma once
// The session file "<user>_site.dat": the channel masks of the connection tree.
// Site count (i32), then per site its unit count (i32) and per unit the view
// mask and the save mask (u16 each). Counts must match the tree as it is.
#include <cstdint>
#include <span>
#include <vector>

#include "addressbook/ConnSite.h"

std::vector<uint8_t> BuildSiteStateFile(const std::vector<ConnSite>& sites);

// Applies the file to the tree up to the first count that differs from it, or
// up to where the file ends; masks not read keep their values. Save masks are
// taken only when keepSaveMasks, else they become 0. Returns true when the
// whole file matched.
bool ApplySiteStateFile(std::span<const uint8_t> bytes, std::vector<ConnSite>& sites, bool keepSaveMasks);

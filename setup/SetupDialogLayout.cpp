/*
 * Picks one of three sets of offsets by language identifier and applies them to the client size;
 * any other identifier returns the default layout with changed false.
 */
#include "setup/SetupDialogLayout.h"

#include <algorithm>
#include <array>

namespace {
// Whole identifiers are matched, so a sublanguage that is not listed gets no match here. Keep the
// array size equal to the entry count: spare elements would be zero and match langId 0.
constexpr std::array<uint16_t, 40> kWestern{
    0x0404, 0x0804, 0x0C04, 0x1004, 0x1404,                                                  // Chinese
    0x0407, 0x0807, 0x0C07, 0x1007, 0x1407,                                                  // German
    0x0409, 0x0809, 0x0C09, 0x1009, 0x1409, 0x1809, 0x1C09, 0x2009, 0x2409, 0x2809, 0x2C09,  // English
    0x3009, 0x3409,                                                                          //
    0x040A, 0x080A, 0x0C0A, 0x2C0A, 0x300A,                                                  // Spanish
    0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C,                                          // French
    0x0410, 0x0810,                                                                          // Italian
    0x0415,                                                                                  // Polish
    0x0416, 0x0816,                                                                          // Portuguese
    0x0419,                                                                                  // Russian
};
}  // namespace

SetupDialogLayout ComputeSetupDialogLayout(uint16_t langId, int w, int h) {
    SetupDialogLayout l;
    if (std::find(kWestern.begin(), kWestern.end(), langId) != kWestern.end()) {
        // Values follow the field order of the struct. A 400 x 300 client area gives a 424 x 380
        // dialog, a 414 x 310 sheet, and buttons at (310, 315) and (486, 315).
        l = {true, w + 24, h + 80, w + 14, h + 10, 310, h + 15, 486, h + 15};
    } else if (langId == 0x0411) {
        l = {true, w + 130, h + 80, w + 120, h + 10, 330, h + 15, 506, h + 15};
    } else if (langId == 0x0412 || langId == 0x0812) {
        l = {true, w, h + 40, w, h - 30, 290, h - 30, 466, h - 30};
    }
    return l;
}

#pragma once
// The pan/tilt/zoom pad's direction buttons and the request each press and
// release makes: operation 1 for 1196/1197, 2 for 1191/1195, 3 for
// 1187/1188, 4 for 1189/1190, 6 for 1192/1193; value +3 or -3 on press, 0 on
// release.
struct PadRequest {
    int nOperation = 0;
    int nValue = 0;
};

// False when id is no direction button of the pad.
constexpr bool PadRequestFor(int id, bool down, PadRequest& out) {
    int op = 0, value = 0;
    switch (id) {
        case 1196: op = 1, value = 3; break;
        case 1197: op = 1, value = -3; break;
        case 1191: op = 2, value = 3; break;
        case 1195: op = 2, value = -3; break;
        case 1187: op = 3, value = 3; break;
        case 1188: op = 3, value = -3; break;
        case 1189: op = 4, value = 3; break;
        case 1190: op = 4, value = -3; break;
        case 1192: op = 6, value = 3; break;
        case 1193: op = 6, value = -3; break;
        default: return false;
    }
    out.nOperation = op;
    out.nValue = down ? value : 0;
    return true;
}

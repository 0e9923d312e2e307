#pragma once
// The pan/tilt/zoom pad's direction buttons: each sends a request when it
// goes down and its stop when it comes up (the camera control decides the
// requests).
constexpr bool IsPadDirectionButton(int id) {
    switch (id) {
        case 1187: case 1188: case 1189: case 1190: case 1191:
        case 1192: case 1193: case 1195: case 1196: case 1197:
            return true;
        default:
            return false;
    }
}

#pragma once
// Where the remote setup dialog puts its sheet and buttons for the system's
// language, from the size of the dialog's client area as its template lays
// it out. Languages not in the table keep the template's layout.
#include <cstdint>

struct SetupDialogLayout {
    bool changed = false;  // false: keep the template's sizes and places
    int dialogWidth = 0, dialogHeight = 0;
    int sheetWidth = 0, sheetHeight = 0;
    int updateX = 0, updateY = 0;
    int closeX = 0, closeY = 0;
};

// langId: a Windows-style language identifier (primary language in the low
// ten bits, sublanguage above them), e.g. 0x0409 English (US), 0x0412 Korean.
SetupDialogLayout ComputeSetupDialogLayout(uint16_t langId, int clientWidth, int clientHeight);

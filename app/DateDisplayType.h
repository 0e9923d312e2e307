#pragma once
// The Date Display dialog's radio buttons and the date type they stand for:
// 1040 year/month/day (0), 1041 month/day/year (1), 1042 day/month/year (2).
constexpr int kDateRadioYmd = 1040;
constexpr int kDateRadioMdy = 1041;
constexpr int kDateRadioDmy = 1042;

// The radio button to check for a date type; 0 (none) for another value.
constexpr int DateRadioForType(int type) {
    return type == 0 ? kDateRadioYmd : type == 1 ? kDateRadioMdy : type == 2 ? kDateRadioDmy : 0;
}
// The date type a radio button sets; -1 for another control.
constexpr int DateTypeForRadio(int radio) {
    return radio >= kDateRadioYmd && radio <= kDateRadioDmy ? radio - kDateRadioYmd : -1;
}

#pragma once
// The arithmetic of the skinned controls, kept apart from their painting:
// the tab colours, the image slider's position/pixel maps, the bitmap scroll
// bars' thumb maths and the list's tooltip keys.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// 0x00BBGGRR, as the skin's colours are given.
using SkinColor = uint32_t;
constexpr SkinColor SkinRgb(int r, int g, int b) {
    return static_cast<SkinColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int SkinRed(SkinColor c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int SkinGreen(SkinColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int SkinBlue(SkinColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// The factors are single-precision constants; the product is taken in
// double and truncated, so 240 x 0.9f gives 215 (a float multiply rounds
// it up to 216).
SkinColor DarkenColor(SkinColor color, float factor);
SkinColor LightenColor(SkinColor color, float factor);
// One band of the tab gradient: each channel from + y x (to - from) / height.
SkinColor GradientColor(SkinColor from, SkinColor to, int y, int height);

// Tab look flags, shared by every owner-drawn tab control.
enum TabLook : uint32_t {
    LOOK_FLAT = 0x01,
    LOOK_OWN_COLOR = 0x02,
    LOOK_HIGHLIGHT_SELECTED = 0x04,
    LOOK_GRADIENT = 0x08,
    LOOK_FRAMED_BACK_TABS = 0x10,
};
inline constexpr SkinColor kNoBackColor = 0xFFFFFFFFu;  // the system button face
inline constexpr SkinColor kButtonFace = SkinRgb(240, 240, 240);
inline constexpr SkinColor kWindowText = SkinRgb(0, 0, 0);

struct TabColors {
    SkinColor backColor = kNoBackColor;
    uint32_t look = 0;
    SkinColor Base() const;  // B: the back colour with LOOK_OWN_COLOR, else the button face
    SkinColor Back() const;  // the back colour, the button face when unset
    SkinColor Fill(bool selected) const;
    SkinColor GradientEnd(bool selected) const;
    SkinColor Text(bool selected) const;
    SkinColor Light(bool selected) const { return LightenColor(Fill(selected), 1.5f); }
    SkinColor Dark(bool selected) const { return DarkenColor(Fill(selected), 0.75f); }
};

// Image slider geometry: drawing width, margins, thumb width and range.
struct SliderGeometry {
    int nWidth = 0;
    int nLeftMargin = 0;
    int nRightMargin = 0;
    int nThumbWidth = 0;
    int nMin = 0;
    int nMax = 100;
    int Half() const { return nThumbWidth / 2; }
    // Usable track length; 0 when the control is narrower than its thumb
    // (a layout pass while minimised).
    int Track() const;
    // x of the thumb centre for a position.
    int PosToPixel(int pos) const;
    // Position for a thumb centre x (the sum truncated toward zero).
    int PixelToPos(int x) const;
    // Thumb centre limits while dragging.
    int ClampCentre(int x) const;
    int ClampPos(int pos) const;
};

// Bitmap scroll bars beside the list. Limit 0 (nothing to scroll) puts the
// thumb at its lowest place and hides it.
int HScrollThumbX(int barWidth, int pos, int limit);
int VScrollThumbY(int barHeight, int pos, int limit);
// Units to scroll while dragging the thumb with its edge at x (y).
int HScrollDragUnits(int barWidth, int thumbX, int pos, int limit);
int VScrollDragRows(int barHeight, int thumbY, int pos, int limit);

// Per-cell tooltip texts; rows count from the bottom of the list so that a
// row inserted at the top moves no key.
class CTooltipMap {
public:
    static int Key(int rowFromBottom, int column) { return rowFromBottom * 100 + column; }
    void Set(int rowFromBottom, int column, const std::string& text);
    // Removes every column of the row.
    void RemoveRow(int rowFromBottom);
    void Clear() { m_Texts.clear(); }
    std::optional<std::string> Find(int rowFromBottom, int column) const;
    // A cell hit from the top of a list of itemCount rows.
    std::optional<std::string> FindFromTop(int itemCount, int item, int column) const;
    size_t Size() const { return m_Texts.size(); }

private:
    std::map<int, std::string> m_Texts;
};

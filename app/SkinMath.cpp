/*
 * Computes colours, thumb places and tooltip keys for the skinned controls, and paints nothing
 * itself. Base and Back pick a tab's starting colour, which Fill, GradientEnd and Text then
 * darken, lighten or replace by a system colour. The slider and scroll bar functions come in
 * pairs, one from position to pixel and one back, so the margins in both halves of a pair must
 * stay equal.
 */
#include "app/SkinMath.h"

#include <algorithm>
#include <cmath>

namespace {
int Scale(int channel, double factor) {
    return static_cast<int>(std::trunc(static_cast<double>(channel) * factor));
}
}  // namespace

SkinColor DarkenColor(SkinColor color, float factor) {
    const double f = std::clamp(static_cast<double>(factor), 0.0, 1.0);
    return SkinRgb(Scale(SkinRed(color), f), Scale(SkinGreen(color), f), Scale(SkinBlue(color), f));
}

SkinColor LightenColor(SkinColor color, float factor) {
    const double f = std::max(static_cast<double>(factor), 1.0);
    // Capped at 255 because SkinRgb keeps only the low eight bits: 240 x 1.4 is 336, which would
    // wrap to 80.
    auto up = [f](int c) { return std::min(Scale(c, f), 255); };
    return SkinRgb(up(SkinRed(color)), up(SkinGreen(color)), up(SkinBlue(color)));
}

SkinColor GradientColor(SkinColor from, SkinColor to, int y, int height) {
    if (height <= 0) return from;
    // Multiplies before dividing to keep the integer fraction: from 240 to 167 at y 5 of 20 gives
    // 240 - 365 / 20 = 222. Nothing is clamped, so y must lie within 0 to height.
    auto mix = [&](int a, int b) { return a + y * (b - a) / height; };
    return SkinRgb(mix(SkinRed(from), SkinRed(to)), mix(SkinGreen(from), SkinGreen(to)),
                   mix(SkinBlue(from), SkinBlue(to)));
}

SkinColor TabColors::Back() const {
    return backColor == kNoBackColor ? kButtonFace : backColor;
}

SkinColor TabColors::Base() const {
    // Unlike Back, a set back colour counts here only together with LOOK_OWN_COLOR.
    return (look & LOOK_OWN_COLOR) && backColor != kNoBackColor ? backColor : kButtonFace;
}

SkinColor TabColors::Fill(bool selected) const {
    if (selected) return (look & LOOK_HIGHLIGHT_SELECTED) ? LightenColor(Base(), 1.4f) : kButtonFace;
    // The framed look wins over LOOK_FLAT; only a flat, unframed tab shows its back colour
    // undarkened.
    if ((look & LOOK_FRAMED_BACK_TABS) || !(look & LOOK_FLAT)) return DarkenColor(Base(), 0.9f);
    return Back();
}

SkinColor TabColors::GradientEnd(bool selected) const {
    return selected ? kButtonFace : DarkenColor(Base(), 0.7f);
}

SkinColor TabColors::Text(bool selected) const {
    if (selected) return kWindowText;
    if (look & (LOOK_OWN_COLOR | LOOK_FLAT)) return DarkenColor(Back(), 0.5f);
    return DarkenColor(kButtonFace, 0.5f);
}

int SliderGeometry::Track() const {
    return std::max(0, nWidth - nLeftMargin - nRightMargin - nThumbWidth);
}

int SliderGeometry::PosToPixel(int pos) const {
    const int span = nMax - nMin;
    const double share = span > 0 ? static_cast<double>(pos - nMin) / span : 0.0;
    // With width 120, margins 10 and thumb 20 the track is 80, so position 33 of 0 to 100 gives 26
    // + 10 + 10 = 46.
    return static_cast<int>(std::trunc(Track() * share)) + nLeftMargin + Half();
}

int SliderGeometry::PixelToPos(int x) const {
    const int L = Track();
    if (L <= 0) return nMin;
    // The inverse of PosToPixel, but both truncate, so a round trip can lose a step: pixel 46
    // gives 32.5, hence 32 rather than 33.
    const double v = nMin + static_cast<double>(x - nLeftMargin - Half()) / L * (nMax - nMin);
    return ClampPos(static_cast<int>(std::trunc(v)));
}

int SliderGeometry::ClampCentre(int x) const {
    x = std::max(x, nLeftMargin + Half());
    // The inner max keeps the right limit from falling below the left one, so a control that is
    // too narrow pins the thumb to the left.
    return std::min(x, std::max(nLeftMargin + Half(), nWidth - nRightMargin - Half()));
}

int SliderGeometry::ClampPos(int pos) const {
    pos = std::min(pos, nMax);
    return std::max(pos, nMin);
}

int HScrollThumbX(int W, int pos, int limit) {
    int x = 25;
    if (limit > 0) {
        const double ppu = static_cast<double>(W - 75) / limit;
        x = static_cast<int>(pos * ppu) + 25;
    }
    // Keeps the thumb clear of the far end: W 275 and limit 100 give 2 pixels a unit, so position
    // 100 lands on 225 and is pulled back to 224.
    if (x + 26 > W - 26) x = W - 51;
    return std::max(x, 25);
}

int VScrollThumbY(int H, int pos, int limit) {
    int y = 26;
    if (limit > 0) {
        const double ppr = static_cast<double>(H - 68) / limit;
        y = static_cast<int>(pos * ppr) + 26;
    }
    if (y + 16 > H - 27) y = H - 42;
    return std::max(y, 26);
}

int HScrollDragUnits(int W, int thumbX, int pos, int limit) {
    if (limit <= 0 || W <= 75) return 0;
    const double ppu = static_cast<double>(W - 75) / limit;
    return static_cast<int>((thumbX - 25) / ppu) - pos;
}

int VScrollDragRows(int H, int thumbY, int pos, int limit) {
    if (limit <= 0 || H <= 68) return 0;
    const double ppr = static_cast<double>(H - 68) / limit;
    // Truncates after subtracting pos, where HScrollDragUnits truncates before: 5.5 rows against
    // pos 7 gives -1 here, -2 there.
    return static_cast<int>((thumbY - 26) / ppr - pos);
}

void CTooltipMap::Set(int row, int column, const std::string& text) {
    m_Texts[Key(row, column)] = text;
}

void CTooltipMap::RemoveRow(int row) {
    // Erases the half-open key range of the row, 300 to 399 for row 3. This relies on columns
    // staying within 0 to 99.
    m_Texts.erase(m_Texts.lower_bound(Key(row, 0)), m_Texts.lower_bound(Key(row + 1, 0)));
}

std::optional<std::string> CTooltipMap::Find(int row, int column) const {
    auto it = m_Texts.find(Key(row, column));
    if (it == m_Texts.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> CTooltipMap::FindFromTop(int itemCount, int item, int column) const {
    if (item < 0 || item >= itemCount) return std::nullopt;
    // Turns the index round: in a list of 10 rows, item 0 has key row 9 and item 9 has key row 0.
    return Find(itemCount - item - 1, column);
}

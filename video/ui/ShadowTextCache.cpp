/*
 * Turns a string into a shadowed picture once and afterwards only blends it. Get looks the text up
 * by font number, colour, encoding and bytes; on a miss Render draws it and records its runs of
 * visible pixels. Blend then walks those runs, clips each to the target and hands the spans to
 * BlendSpan. The probe key and the map are shared state without a lock here, so calls on one cache
 * must not overlap.
 */
#include "video/ui/ShadowTextCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

size_t CShadowTextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.text);
    // The hash only spreads the keys; Key's equality decides, so a collision costs time but never
    // gives a wrong text.
    h ^= (static_cast<size_t>(k.colour) * 0x9E3779B97F4A7C15ull) + static_cast<size_t>(k.nFont) * 31u +
         (k.bUtf8 ? 7u : 0u);
    return h;
}

CShadowTextCache::Text CShadowTextCache::Render(const QFont& font, QRgb colour, const QString& text) {
    Text t;
    // The two extra pixels each way leave room for the shadow's offset of one.
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text) + QSize(2, 2);
    t.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    t.image.fill(Qt::transparent);
    QPainter tp(&t.image);
    tp.setFont(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    // The shadow goes first so that the coloured text covers it where they overlap.
    tp.setPen(Qt::black);
    tp.drawText(QRect(1, 1, size.width(), size.height()), flags, text);
    tp.setPen(QColor::fromRgb(colour));
    tp.drawText(QRect(0, 0, size.width(), size.height()), flags, text);
    tp.end();
    for (int y = 0; y < t.image.height(); ++y) {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(t.image.constScanLine(y));
        for (int x = 0; x < t.image.width();) {
            // A pixel with zero alpha adds nothing when blended. A row with alphas 0, 0, 255, 128,
            // 0 gives one run with x = 2 and n = 2.
            if (!(line[x] >> 24)) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < t.image.width() && (line[x] >> 24)) ++x;
            t.runs.push_back({static_cast<int16_t>(y), static_cast<int16_t>(x0), static_cast<int16_t>(x - x0)});
        }
    }
    return t;
}

// The reference stays good until the cache is cleared, which a later miss on a full cache also
// does. Use it before the next call.
const CShadowTextCache::Text& CShadowTextCache::Get(int nFont, const QFont& font, QRgb colour,
                                                    const std::string& strText, bool bUtf8) {
    m_Probe.nFont = nFont;
    m_Probe.colour = colour;
    m_Probe.bUtf8 = bUtf8;
    m_Probe.text.assign(strText);
    auto it = m_Texts.find(m_Probe);
    if (it != m_Texts.end()) return it->second;
    // The limits are tested before the new text is added, so the last one may take the total past
    // MAX_BYTES.
    if (m_Texts.size() >= MAX_TEXTS || m_nBytes >= MAX_BYTES) Clear();
    const QString text = bUtf8 ? QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size()))
                               : QString::fromLatin1(strText.data(), static_cast<qsizetype>(strText.size()));
    Text t = Render(font, colour, text);
    m_nBytes += static_cast<size_t>(t.image.sizeInBytes()) + t.runs.size() * sizeof(Text::Run);
    // The map gets a copy of the probe, which keeps its string buffer for the next look-up.
    return m_Texts.emplace(m_Probe, std::move(t)).first->second;
}

void CShadowTextCache::Clear() {
    m_Texts.clear();
    m_nBytes = 0;
}

namespace {

// Source-over of premultiplied pixels: d = s + d * (255 - alpha(s)) / 255,
// rounded as the raster painter rounds it. Exact for an opaque s as well
// (the product vanishes), so no pixel needs a branch.
inline void BlendSpan(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, each channel in a 16-bit lane: the same sums.
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i half = _mm_set1_epi16(0x0080);
    const __m128i full = _mm_set1_epi32(255);
    for (; i + 4 <= n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i ia = _mm_sub_epi32(full, _mm_srli_epi32(c, 24));
        // Copies 255 - alpha into both 16-bit halves, so one multiply scales two channels of a
        // pixel.
        ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
        __m128i rb = _mm_mullo_epi16(_mm_and_si128(v, lowBytes), ia);
        __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(v, 8), ia);
        rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
        ag = _mm_andnot_si128(lowBytes, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
        // The sum cannot carry into the next channel: premultiplied source channels are at most
        // alpha, and the scaled target ones at most 255 - alpha.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(c, _mm_or_si128(rb, ag)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t c = s[i];
        const uint32_t ia = 255 - (c >> 24);
        uint32_t v = d[i];
        uint32_t t = (v & 0xFF00FFu) * ia;
        // Rounded division by 255 without dividing: 200 * 127 = 25400, plus 99 plus 128 is 25627,
        // and the shift gives 100 (exactly 99.6).
        t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
        v = ((v >> 8) & 0xFF00FFu) * ia;
        // Alpha and green were shifted down for the multiply; their results already lie in the
        // high bytes, so masking replaces the last shift.
        v = (v + ((v >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
        d[i] = c + (v | t);
    }
}

}  // namespace

// The returned box is not clipped to the target and ignores pSkip.
QRect CShadowTextCache::Blend(QImage& target, int x, int y, const Text& text, const QRect* pSkip) {
    const QRect box(x, y, text.image.width(), text.image.height());
    if (text.runs.empty() || !box.intersects(target.rect())) return box;
    const int W = target.width(), H = target.height();
    // bits() makes a deep copy first if the image shares its data with another QImage.
    uint32_t* bits = reinterpret_cast<uint32_t*>(target.bits());
    const qsizetype stride = target.bytesPerLine() / 4;
    const uint32_t* image = reinterpret_cast<const uint32_t*>(text.image.constBits());
    const qsizetype imageStride = text.image.bytesPerLine() / 4;
    for (const Text::Run& run : text.runs) {
        const int ty = y + run.y;
        if (ty < 0 || ty >= H) continue;
        const int x0 = std::max(x + run.x, 0), x1 = std::min(x + run.x + run.n, W);
        if (x0 >= x1) continue;
        const uint32_t* s = image + run.y * imageStride + (x0 - x);
        uint32_t* d = bits + ty * stride;
        if (pSkip && ty >= pSkip->top() && ty <= pSkip->bottom()) {
            // Only the parts of the run left and right of the skipped rectangle.
            const int l1 = std::min(x1, pSkip->left());
            if (x0 < l1) BlendSpan(d + x0, s, l1 - x0);
            // right() is the last column inside, hence the + 1. A run over 10..49 with 20..29
            // skipped blends 10..19 and 30..49.
            const int r0 = std::max(x0, pSkip->right() + 1);
            if (r0 < x1) BlendSpan(d + r0, s + (r0 - x0), x1 - r0);
            continue;
        }
        BlendSpan(d + x0, s, x1 - x0);
    }
    return box;
}

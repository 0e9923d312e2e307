#include "video/ui/ShadowTextCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <functional>

size_t CShadowTextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.text);
    h ^= (static_cast<size_t>(k.colour) * 0x9E3779B97F4A7C15ull) + static_cast<size_t>(k.nFont) * 31u +
         (k.bUtf8 ? 7u : 0u);
    return h;
}

CShadowTextCache::Text CShadowTextCache::Render(const QFont& font, QRgb colour, const QString& text) {
    Text t;
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text) + QSize(2, 2);
    t.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    t.image.fill(Qt::transparent);
    QPainter tp(&t.image);
    tp.setFont(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    tp.setPen(Qt::black);
    tp.drawText(QRect(1, 1, size.width(), size.height()), flags, text);
    tp.setPen(QColor::fromRgb(colour));
    tp.drawText(QRect(0, 0, size.width(), size.height()), flags, text);
    tp.end();
    for (int y = 0; y < t.image.height(); ++y) {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(t.image.constScanLine(y));
        for (int x = 0; x < t.image.width();) {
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

const CShadowTextCache::Text& CShadowTextCache::Get(int nFont, const QFont& font, QRgb colour,
                                                    const std::string& strText, bool bUtf8) {
    m_Probe.nFont = nFont;
    m_Probe.colour = colour;
    m_Probe.bUtf8 = bUtf8;
    m_Probe.text.assign(strText);
    auto it = m_Texts.find(m_Probe);
    if (it != m_Texts.end()) return it->second;
    if (m_Texts.size() >= MAX_TEXTS || m_nBytes >= MAX_BYTES) Clear();
    const QString text = bUtf8 ? QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size()))
                               : QString::fromLatin1(strText.data(), static_cast<qsizetype>(strText.size()));
    Text t = Render(font, colour, text);
    m_nBytes += static_cast<size_t>(t.image.sizeInBytes()) + t.runs.size() * sizeof(Text::Run);
    return m_Texts.emplace(m_Probe, std::move(t)).first->second;
}

void CShadowTextCache::Clear() {
    m_Texts.clear();
    m_nBytes = 0;
}

QRect CShadowTextCache::Blend(QImage& target, int x, int y, const Text& text, const QRect* pSkip) {
    const QRect box(x, y, text.image.width(), text.image.height());
    if (text.runs.empty() || !box.intersects(target.rect())) return box;
    const int W = target.width(), H = target.height();
    uint32_t* bits = reinterpret_cast<uint32_t*>(target.bits());
    const qsizetype stride = target.bytesPerLine() / 4;
    for (const Text::Run& run : text.runs) {
        const int ty = y + run.y;
        if (ty < 0 || ty >= H) continue;
        int x0 = x + run.x, x1 = x0 + run.n;
        const uint32_t* s = reinterpret_cast<const uint32_t*>(text.image.constScanLine(run.y)) + run.x;
        if (x0 < 0) {
            s -= x0;
            x0 = 0;
        }
        x1 = std::min(x1, W);
        bool bSkipRow = pSkip && ty >= pSkip->top() && ty <= pSkip->bottom();
        uint32_t* d = bits + ty * stride;
        for (int tx = x0; tx < x1; ++tx, ++s) {
            if (bSkipRow && tx >= pSkip->left() && tx <= pSkip->right()) continue;
            const uint32_t c = *s;
            const uint32_t a = c >> 24;
            if (a == 255) {
                d[tx] = c;
            } else if (a) {
                // source-over of a premultiplied pixel: c + dst * (255 - a) / 255,
                // rounded as the raster painter rounds it
                const uint32_t ia = 255 - a;
                uint32_t v = d[tx];
                uint32_t t = (v & 0xFF00FFu) * ia;
                t = (t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8;
                t &= 0xFF00FFu;
                v = ((v >> 8) & 0xFF00FFu) * ia;
                v = (v + ((v >> 8) & 0xFF00FFu) + 0x800080u);
                v &= 0xFF00FF00u;
                d[tx] = c + (v | t);
            }
        }
    }
    return box;
}

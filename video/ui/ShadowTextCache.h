#pragma once
// The screen's texts (titles, unit names, status labels, the date) drawn with
// Qt once, black one pixel right and down and then in their colour, and kept
// as small premultiplied pictures: every field only blends them in. Only the
// runs of pixels a text covers are kept for blending, so a text costs what it
// covers, not its box. The cache is bounded; it starts afresh when full.
#include <QFont>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CShadowTextCache {
public:
    struct Text {
        QImage image;  // ARGB32 premultiplied, the text's box plus the shadow
        struct Run {
            int16_t y, x, n;  // n covered pixels from (x, y) of the image
        };
        std::vector<Run> runs;
    };

    // The shadowed text, drawn on first use. nFont names the font among the
    // caller's fonts (part of the key); bUtf8 says how the bytes are read
    // (else Latin-1).
    const Text& Get(int nFont, const QFont& font, QRgb colour, const std::string& strText, bool bUtf8);
    void Clear();
    size_t Size() const { return m_Texts.size(); }

    // Blends the text in at (x, y) of an RGB32 or ARGB32-premultiplied
    // picture as a painter's source-over would, clipped to the picture;
    // pixels inside pSkip (if given) are left alone. Gives the rectangle the
    // text covers.
    static QRect Blend(QImage& target, int x, int y, const Text& text, const QRect* pSkip = nullptr);

private:
    struct Key {
        int nFont;
        QRgb colour;
        bool bUtf8;
        std::string text;
        bool operator==(const Key& o) const {
            return nFont == o.nFont && colour == o.colour && bUtf8 == o.bUtf8 && text == o.text;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static Text Render(const QFont& font, QRgb colour, const QString& text);

    static constexpr size_t MAX_TEXTS = 512;
    static constexpr size_t MAX_BYTES = 4u << 20;
    std::unordered_map<Key, Text, KeyHash> m_Texts;
    size_t m_nBytes = 0;
    Key m_Probe;  // reused for look-ups so a hit allocates nothing
};

#pragma once

// Colour emoji for text fields, from the system's Noto Color Emoji font
// (bitmaps at one fixed size, scaled by us). Message emoji are pictures from
// the service; this is what typed text shows. Characters are drawn one by
// one: sequences joined with U+200D show their parts side by side.

#include "ui/core/render_backend.h"

#include <memory>
#include <optional>

namespace ui {

struct EmojiMetrics {
    // In ems of the surrounding text: advance, bitmap width and height, and
    // the bitmap's top above the baseline.
    float advance { 0 };
    float width { 0 };
    float height { 0 };
    float top { 0 };
};

class EmojiFont {
public:
    // The process-wide font, opened on first use; UI thread only.
    static EmojiFont& instance();
    ~EmojiFont();

    bool available() const;
    bool has_glyph(char32_t c);
    EmojiMetrics const& metrics() const { return m_metrics; }
    // The glyph as straight-alpha RGBA, scaled to `height` pixels.
    std::optional<ImageData> render(char32_t c, int height);

private:
    EmojiFont();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    EmojiMetrics m_metrics;
};

// Whether a character shows as an emoji: characters above the Basic
// Multilingual Plane, characters followed by U+FE0F, and the few in the
// plane whose default presentation is emoji.
bool has_emoji_presentation(char32_t c, char32_t next);

}

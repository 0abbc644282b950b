#pragma once

// The glyph bitmaps of every (pixel size, face) pair the interface has asked
// for, baked by ImGui's FreeType builder into the context's one font atlas.
// A pair or a character seen for the first time is only recorded; the atlas
// is rebuilt between frames (never while a frame is being drawn, because the
// rebuild replaces every ImFont) and the caller paints it from then on.

#include "ui/core/text/font_faces.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct ImFont;
struct ImFontAtlas;
struct ImFontGlyph;

namespace ui {

// Baked sizes are kept in half pixels: a 12.2 pt label on a 1.0 display is
// drawn from the 12 px bitmaps, scaled by 1.7 %, which nobody can see, while
// the number of baked fonts stays small.
struct FontKey {
    uint16_t half_pixels { 0 };
    FaceId face { FaceId::InterRegular };

    static FontKey for_pixels(float pixels, FaceId face);
    float pixels() const { return half_pixels / 2.0f; }
    bool operator==(FontKey const&) const = default;
};

struct FontKeyHash {
    size_t operator()(FontKey k) const { return (size_t(k.half_pixels) << 8) | size_t(k.face); }
};

class FontAtlas {
public:
    explicit FontAtlas(ImFontAtlas& atlas);
    FontAtlas(FontAtlas const&) = delete;
    FontAtlas& operator=(FontAtlas const&) = delete;

    // The baked glyph of a character in a font, or nullptr when the pair or
    // the character is not baked yet (it is then recorded for the next
    // rebuild) or when no embedded face has the character.
    ImFontGlyph const* glyph(FontKey key, char32_t c);
    // The baseline of the baked font in its own pixels, from the top of its
    // glyph coordinate system.
    float baseline(FontKey key);
    // Records a pair for the next rebuild without asking for a glyph.
    void request(FontKey key);

    bool needs_rebuild() const { return m_dirty; }
    // Bakes every recorded pair with every recorded character. Returns false
    // when the builder failed; the old glyphs are then gone as well.
    bool rebuild();
    // Bumped by every rebuild: painted text with an older generation must
    // fetch its glyphs again.
    uint32_t generation() const { return m_generation; }
    size_t font_count() const { return m_keys.size(); }
    ImFontAtlas& imgui_atlas() { return m_atlas; }

private:
    ImFont* font(FontKey key);
    bool mark_used(char32_t c);

    ImFontAtlas& m_atlas;
    std::vector<FontKey> m_keys;
    std::unordered_map<FontKey, ImFont*, FontKeyHash> m_fonts;
    std::vector<uint32_t> m_used; // One bit per BMP character to bake.
    std::vector<uint16_t> m_ranges; // ImWchar ranges built from m_used.
    bool m_dirty { true };
    uint32_t m_generation { 0 };
    FontKey m_last_key;
    ImFont* m_last_font { nullptr };
};

}

#pragma once

// Laid-out text: the rows, every character's cell and what is needed to
// paint it. A galley is immutable once made (apart from its glyph quads,
// which are refetched when the atlas is rebuilt, and its glyphs, made when
// first asked for) and shared by the cache and every painter that shows it.

#include "ui/core/geometry.h"
#include "ui/core/text/font_atlas.h"
#include "ui/core/text/layout_job.h"
#include "ui/core/text/text_measure.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class FontAtlas;

struct Glyph {
    char32_t chr { 0 };
    // Left edge of the character's cell and its advance (letter spacing
    // included), relative to the galley's top-left corner.
    float x { 0 };
    float advance { 0 };
    uint32_t row { 0 };
    uint16_t section { 0 };
};

struct GalleyRow {
    // Relative to the galley's top-left; from the first cell's left edge to
    // the end of the last visible cell, top to bottom of the row.
    Rect rect;
    float baseline { 0 };
    uint32_t glyph_begin { 0 };
    uint32_t glyph_end { 0 };
    // The row's last glyph is a line feed.
    bool ends_with_newline { false };
};

// One textured quad of painted text, relative to the galley's origin.
struct GlyphQuad {
    Rect rect;
    Vec2 uv_min;
    Vec2 uv_max;
    Color color;
};

// A colour emoji of painted text: its rectangle relative to the galley's
// origin, painted from its own texture.
struct EmojiQuad {
    Rect rect;
    char32_t chr { 0 };
};

class Galley {
public:
    LayoutJob const& job() const { return m_job; }
    std::vector<GalleyRow> const& rows() const { return m_rows; }
    std::vector<Glyph> const& glyphs() const;
    // From (0, 0) to the widest row and the bottom of the last row.
    Rect rect() const { return m_rect; }
    Vec2 size() const { return m_rect.size(); }
    bool elided() const { return m_elided; }
    // Characters of the laid-out text (after shortening, with the overflow
    // character), which is also the last cursor position.
    uint32_t char_count() const;
    // The laid-out text as UTF-8 (the job's text unless it was shortened).
    std::string text() const;

    // The cell of a character, or for the position after the last one a
    // zero-width cell at the end of the last row; relative to the origin.
    Rect char_rect(uint32_t index) const;
    // A caret rectangle (zero width, the row's height) before the character.
    Rect cursor_rect(uint32_t index) const;
    // The cursor position closest to a point relative to the origin.
    uint32_t cursor_at(Vec2 pos) const;
    uint32_t row_of_cursor(uint32_t index) const;
    // First and one-past-last cursor positions of a row (the position after
    // a row's line feed belongs to the next row).
    uint32_t row_begin(uint32_t row) const;
    uint32_t row_end(uint32_t row) const;

    // Glyph quads for painting at the given display scale; refetched when
    // the atlas was rebuilt. Sets `complete` to false when some glyph is not
    // baked yet, in which case painting must be repeated next frame.
    std::vector<GlyphQuad> const& quads(FontAtlas& atlas, float pixels_per_point, bool& complete) const;
    // The colour emoji; valid after quads() for the same scale.
    std::vector<EmojiQuad> const& emoji_quads() const { return m_emoji_quads; }

    // The measured characters, which a layout of the same text and sections
    // at another width can take over.
    std::shared_ptr<TextMeasure const> const& measure() const { return m_measure; }

private:
    friend class GalleyCache;
    friend std::shared_ptr<Galley> layout(LayoutJob job, std::shared_ptr<TextMeasure const> measure);
    friend void lay_out(Galley& galley, std::shared_ptr<TextMeasure const> measure);

    // Empties the galley for another job, keeping its buffers.
    void recycle();

    std::vector<GlyphVisual> const& visuals() const;

    LayoutJob m_job;
    std::shared_ptr<TextMeasure const> m_measure;
    std::vector<GalleyRow> m_rows;
    Rect m_rect;
    bool m_elided { false };
    // An elided galley's characters (the kept ones and the overflow
    // character, which uses the section of the character it follows) are
    // made with it; others are made from the measure and the rows when
    // first asked for, since most galleys are measured and never painted.
    mutable std::vector<Glyph> m_glyphs;
    mutable bool m_glyphs_made { false };
    // An elided galley's visuals, like its glyphs; others use the measure's.
    std::vector<GlyphVisual> m_visuals;

    mutable std::vector<GlyphQuad> m_quads;
    mutable std::vector<EmojiQuad> m_emoji_quads;
    mutable uint32_t m_quads_generation { 0 };
    mutable float m_quads_scale { 0 };
    mutable bool m_quads_complete { false };
};

// Lays out a job. Layout reads font metrics only, never the atlas.
std::shared_ptr<Galley> layout(LayoutJob job);
// Lays out a job with the measure of a galley of the same text and sections
// (only wrapping, row limit and alignment may differ): the characters are
// not measured again.
std::shared_ptr<Galley> layout(LayoutJob job, std::shared_ptr<TextMeasure const> measure);
// Lays out the job an empty galley holds, into the galley's own buffers;
// without a measure its text is measured first.
void lay_out(Galley& galley, std::shared_ptr<TextMeasure const> measure);

}

#pragma once

// What laying out a text owes to its characters and formats alone: every
// character's advance in its section's font and what it shows. It does not
// depend on the wrap width, so galleys of one text at several widths share
// one measure, and laying a text out at a new width (every frame of a
// window resize) only wraps it again.

#include "ui/core/text/font_faces.h"
#include "ui/core/text/layout_job.h"

#include <cstdint>
#include <vector>

namespace ui {

struct MeasuredChar {
    // Constructors so that emplace_back builds one in place with every
    // compiler we build with.
    MeasuredChar() = default;
    MeasuredChar(char32_t c, float a)
        : chr(c)
        , advance(a)
    {
    }

    char32_t chr { 0 };
    // Letter spacing included.
    float advance { 0 };
};

// What a character shows: itself in its section's face unless it is an
// emoji, needs a fallback face or glyph, or takes no room.
struct GlyphVisual {
    char32_t render_char { 0 };
    FaceId face { FaceId::InterRegular };
    bool visible { true };
    bool emoji { false };
};

// What every character of a section shares, worked out once.
struct SectionInfo {
    FaceId face;
    float size;
    float letter_spacing;
    // Baseline minus the top of the row part the section's text needs, and
    // the bottom of that part minus the baseline.
    float top;
    float bottom;
    // Advances of the face's characters below U+0100.
    float const* latin;
    // The section's first character, which carries its leading space.
    uint32_t first_char;
    float leading_space;
};

struct TextMeasure {
    std::vector<MeasuredChar> chars;
    // The section of every character; empty for a text of one section
    // (most are), which keeps what wrapping reads small.
    std::vector<uint16_t> char_sections;
    // One per character, or none when every character shows itself in its
    // section's face (plain text).
    std::vector<GlyphVisual> visuals;
    std::vector<SectionInfo> sections;
    bool any_leading_space { false };

    uint16_t section_of(uint32_t i) const { return char_sections.empty() ? 0 : char_sections[i]; }
    // The leading space that goes before character `i`.
    float lead_of(uint32_t i) const
    {
        if (!any_leading_space)
            return 0;
        auto const& s = sections[section_of(i)];
        return s.first_char == i ? s.leading_space : 0;
    }
};

// Measures the text of a job that has at least one section.
TextMeasure measure_text(LayoutJob const& job);

// Measures one character of a section, given the character after it (a
// following U+FE0F asks for the emoji presentation).
struct MeasuredGlyph {
    MeasuredChar measured;
    GlyphVisual visual;
};
MeasuredGlyph measure_char(LayoutJob const& job, TextMeasure const& measure, char32_t c, uint16_t section, char32_t next);

}

/*
 * Measures a text once, independent of any wrap width: each character's advance and what it is
 * drawn as. measure_text first works out the face and vertical metrics of all sections, then walks
 * their bytes with one character of lookahead. Printable ASCII takes its advance straight from a
 * table of the face, and the rest goes through measure_char, which reads those section entries.
 * Visuals are stored only from the first character that is not drawn as itself in its section's
 * face, and the plain ones before it are then filled in.
 */
#include "ui/core/text/text_measure.h"

#include "ui/core/text/emoji_font.h"
#include "ui/core/text/utf8.h"

#include <algorithm>

namespace ui {

namespace {

// Characters that take no room and draw nothing: joiners, variation
// selectors and other format characters that only shaping would use.
bool is_invisible(char32_t c)
{
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F)
        || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x00AD;
}

}

MeasuredGlyph measure_char(LayoutJob const& job, TextMeasure const& measure, char32_t c, uint16_t section, char32_t next)
{
    auto& faces = FaceLibrary::instance();
    auto const& f = job.sections[section].format;
    // The section's entry has to exist in the measure already; the characters need not.
    FaceId face = measure.sections[section].face;
    GlyphVisual v { c, face, true, false };
    float advance = 0;
    if (c == '\n') {
        v.visible = false;
    } else if (c == '\t') {
        v.visible = false;
        // A tab is a fixed four spaces wide and does not align to tab stops.
        advance = faces.advance_em(face, ' ') * f.size * 4;
    } else if (is_invisible(c)) {
        v.visible = false;
    } else if (has_emoji_presentation(c, next) && EmojiFont::instance().has_glyph(c)) {
        // Tested before the limit to U+FFFF below, so an emoji beyond it is not turned into the
        // replacement character.
        v.emoji = true;
        advance = EmojiFont::instance().metrics().advance * f.size;
    } else {
        // Only characters of the Basic Multilingual Plane can be baked
        // into the atlas of this ImGui build; others show the
        // replacement character.
        if (c > 0xFFFF)
            v.render_char = utf8::replacement;
        if (!faces.has_glyph(face, v.render_char)) {
            // The character itself is preferred in either face before the replacement character is
            // tried, again in the section's face first. The question mark is the last resort and
            // is not looked up.
            FaceId fallback = fallback_face(face);
            if (faces.has_glyph(fallback, v.render_char)) {
                v.face = fallback;
            } else if (faces.has_glyph(face, utf8::replacement)) {
                v.render_char = utf8::replacement;
            } else if (faces.has_glyph(fallback, utf8::replacement)) {
                v.face = fallback;
                v.render_char = utf8::replacement;
            } else {
                v.render_char = '?';
            }
        }
        // The advance is that of the glyph drawn, which may be a substitute, while the result
        // still records the original character.
        advance = faces.advance_em(v.face, v.render_char) * f.size;
    }
    if (c != '\n')
        advance += f.letter_spacing;
    return { { c, advance }, v };
}

TextMeasure measure_text(LayoutJob const& job)
{
    auto& faces = FaceLibrary::instance();
    TextMeasure out;
    auto& chars = out.chars;
    auto& visuals = out.visuals;
    bool plain = true;

    for (auto const& section : job.sections) {
        auto const& f = section.format;
        FaceId face = face_for(f.family, f.weight, f.italic);
        auto const& m = faces.metrics(face);
        float ascent = m.ascent * f.size;
        float descent = m.descent * f.size;
        float natural = (m.ascent + m.descent + m.line_gap) * f.size;
        float height = f.line_height.value_or(natural);
        // The space left over, line gap included, is split evenly above and below. At size 10 with
        // ascent 0.9 and descent 0.3, a line height of 20 leaves 8, so top is 13 and bottom 7. A
        // line height below ascent plus descent makes the half negative and trims both sides.
        float half_leading = (height - ascent - descent) / 2;
        out.sections.push_back({ face, f.size, f.letter_spacing, half_leading + ascent, half_leading + descent,
            faces.advance_page(face, 0), 0, section.leading_space });
    }
    out.any_leading_space = std::any_of(job.sections.begin(), job.sections.end(), [](auto const& s) { return s.leading_space != 0; });

    // Keeps the visual of character `index`; the first one that is not
    // plain writes those of the plain characters before it.
    auto keep_visual = [&](GlyphVisual v, uint32_t index, uint16_t section) {
        // Compares with chars[index], so the character has to be stored before its visual is kept.
        if (plain && v.render_char == chars[index].chr && v.face == out.sections[section].face && v.visible && !v.emoji)
            return;
        if (plain) {
            plain = false;
            visuals.reserve(chars.capacity());
            for (uint32_t j = 0; j < index; ++j)
                visuals.push_back({ chars[j].chr, out.sections[out.section_of(j)].face, true, false });
        }
        visuals.push_back(v);
    };
    // At most one character per byte.
    chars.reserve(job.text.size());
    bool const many_sections = job.sections.size() > 1;
    if (many_sections)
        out.char_sections.reserve(job.text.size());
    uint32_t n = 0;
    std::string_view const text(job.text);
    auto next_char = [&](size_t& pos, size_t end) -> char32_t {
        auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            ++pos;
            return byte;
        }
        // The view ends at the section's end, so a sequence that crosses it decodes as malformed,
        // while pos stays an offset into the whole text.
        return utf8::decode(text.substr(0, end), pos);
    };
    for (uint16_t s = 0; s < job.sections.size(); ++s) {
        auto const& section = job.sections[s];
        auto& info = out.sections[s];
        info.first_char = n;
        // Ranges past the text are clamped and reversed ones become empty. An empty section adds
        // no characters, so its leading space is not used.
        size_t pos = std::min<size_t>(section.begin, text.size());
        size_t end = std::max(pos, std::min<size_t>(section.end, text.size()));
        if (pos >= end)
            continue;
        char32_t c = next_char(pos, end);
        bool more = true;
        while (more) {
            more = pos < end;
            // The lookahead stops at the section's end, so a U+FE0F that opens the next section
            // does not affect this character.
            char32_t next = more ? next_char(pos, end) : 0;
            float latin = c >= 0x20 && c < 0x80 ? info.latin[c] : -1;
            if (many_sections)
                out.char_sections.push_back(s);
            if (latin >= 0 && next != 0xFE0F) {
                // Printable ASCII the face has: no emoji, fallback or
                // invisible character to consider.
                // (Made in place: a character built on the stack and copied
                // in stalls on reading back its fresh stores.)
                float advance = latin * info.size;
                advance += info.letter_spacing;
                chars.emplace_back(c, advance);
                // Once one visual is stored, later characters need theirs too, or the indices
                // would no longer match.
                if (!plain)
                    visuals.push_back({ c, info.face, true, false });
            } else {
                auto [m, v] = measure_char(job, out, c, s, next);
                chars.push_back(m);
                keep_visual(v, n, s);
            }
            ++n;
            c = next;
        }
    }
    return out;
}

}

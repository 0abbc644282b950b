/*
 * Turns a finished layout into what callers read: character cells, cursor positions and textured
 * quads. Cells are summed from the measure and the rows on first demand, and char_rect(),
 * cursor_at() and quads() all read them through glyphs(), so layout must have filled the galley
 * before. quads() keeps its result per atlas generation and display scale, and fills the emoji
 * list in the same pass. These results are mutable members written from const methods without a
 * lock, so a galley belongs to one thread at a time.
 */
#include "ui/core/text/emoji_font.h"
#include "ui/core/text/font_atlas.h"
#include "ui/core/text/galley.h"
#include "ui/core/text/utf8.h"

#include <imgui.h>

#include <cmath>

namespace ui {

void Galley::recycle()
{
    m_job.clear();
    // Gives up this galley's share of the measure, which the cache counts on when it decides
    // whether a measure is still held.
    m_measure.reset();
    m_rows.clear();
    m_rect = {};
    m_elided = false;
    m_glyphs.clear();
    // Without this reset glyphs() would hand the next job the emptied list instead of building its
    // own.
    m_glyphs_made = false;
    m_visuals.clear();
    m_quads.clear();
    m_emoji_quads.clear();
    m_quads_generation = 0;
    m_quads_scale = 0;
    m_quads_complete = false;
}

std::vector<Glyph> const& Galley::glyphs() const
{
    if (m_glyphs_made)
        return m_glyphs;
    // The same sums as the wrapping pass made: each row from 0, every
    // character after the one before it and its leading space, then the
    // row's alignment shift.
    m_glyphs_made = true;
    auto const& m = *m_measure;
    m_glyphs.reserve(m.chars.size());
    bool const shifted = m_job.halign != HAlign::Left;
    for (uint32_t r = 0; r < m_rows.size(); ++r) {
        auto const& row = m_rows[r];
        float x = 0;
        for (uint32_t i = row.glyph_begin; i < row.glyph_end; ++i) {
            auto const& c = m.chars[i];
            // With advances 5 and 7 and a lead of 2 before the second character, the cells start
            // at 0 and 7 and x ends at 14.
            float gx = x + m.lead_of(i);
            x = gx + c.advance;
            m_glyphs.push_back({ c.chr, shifted ? gx + row.rect.min.x : gx, c.advance, r, m.section_of(i) });
        }
    }
    return m_glyphs;
}

uint32_t Galley::char_count() const
{
    // Counting from the measure avoids building the glyphs. An elided galley already has its own,
    // whose count differs from the measure's.
    return static_cast<uint32_t>(m_glyphs_made ? m_glyphs.size() : m_measure->chars.size());
}

std::vector<GlyphVisual> const& Galley::visuals() const
{
    // An empty list means that characters show themselves; otherwise it runs parallel to glyphs(),
    // index for index.
    return m_elided ? m_visuals : m_measure->visuals;
}

std::string Galley::text() const
{
    if (!m_elided)
        return m_job.text;
    std::string out;
    for (auto const& g : glyphs())
        utf8::append(out, g.chr);
    return out;
}

uint32_t Galley::row_begin(uint32_t row) const
{
    // A row past the end yields the last cursor position, so an empty galley needs no special
    // case.
    return row < m_rows.size() ? m_rows[row].glyph_begin : char_count();
}

uint32_t Galley::row_end(uint32_t row) const
{
    if (row >= m_rows.size())
        return char_count();
    // For a row holding "ab" and a line feed at glyphs 0 to 2, glyph_end is 3 and the result is 2;
    // position 3 opens the next row.
    auto const& r = m_rows[row];
    // The cursor can stand before the line feed, not after it on this row.
    return r.ends_with_newline ? r.glyph_end - 1 : r.glyph_end;
}

uint32_t Galley::row_of_cursor(uint32_t index) const
{
    if (m_rows.empty())
        return 0;
    if (index >= char_count())
        return static_cast<uint32_t>(m_rows.size() - 1);
    // A cursor at a soft wrap stands at the start of the next row.
    return glyphs()[index].row;
}

Rect Galley::char_rect(uint32_t index) const
{
    if (m_rows.empty())
        return {};
    if (index >= char_count()) {
        auto const& row = m_rows.back();
        // A last row that is empty or ends in a line feed has no visible cell to stand after, so
        // the position falls back to the row's left edge.
        float x = row.glyph_end > row.glyph_begin && !row.ends_with_newline ? glyphs()[row.glyph_end - 1].x + glyphs()[row.glyph_end - 1].advance : row.rect.min.x;
        return Rect::from_min_max({ x, row.rect.min.y }, { x, row.rect.max.y });
    }
    auto const& g = glyphs()[index];
    // The height comes from the row, not the glyph, so carets stay equally tall across mixed font
    // sizes.
    auto const& row = m_rows[g.row];
    return Rect::from_min_max({ g.x, row.rect.min.y }, { g.x + g.advance, row.rect.max.y });
}

Rect Galley::cursor_rect(uint32_t index) const
{
    Rect r = char_rect(index);
    return Rect::from_min_max(r.min, { r.min.x, r.max.y });
}

uint32_t Galley::cursor_at(Vec2 pos) const
{
    if (m_rows.empty())
        return 0;
    uint32_t row = 0;
    // A point above the text stays in row 0 and one below it ends in the last row. A row's bottom
    // edge already counts as the next row.
    while (row + 1 < m_rows.size() && pos.y >= m_rows[row].rect.max.y)
        ++row;
    uint32_t begin = row_begin(row);
    uint32_t end = row_end(row);
    for (uint32_t i = begin; i < end; ++i) {
        auto const& g = glyphs()[i];
        // The nearer edge wins: in a cell at 10 with advance 8, x = 13 gives this position and x =
        // 14 moves on to the next.
        if (pos.x < g.x + g.advance / 2)
            return i;
    }
    return end;
}

std::vector<GlyphQuad> const& Galley::quads(FontAtlas& atlas, float pixels_per_point, bool& complete) const
{
    // An incomplete result is never reused, so missing glyphs are asked for again on each call.
    if (m_quads_generation == atlas.generation() && m_quads_scale == pixels_per_point && m_quads_complete) {
        complete = true;
        return m_quads;
    }
    m_quads.clear();
    m_emoji_quads.clear();
    m_quads_complete = true;
    // Stored before any glyph is fetched: if the generation changes during the loop, the next call
    // sees a mismatch and rebuilds.
    m_quads_generation = atlas.generation();
    m_quads_scale = pixels_per_point;
    // Rounds to whole device pixels: at 1.5 pixels per point, 10.2 becomes 15.3, then 15, then 10
    // points.
    auto snap = [pixels_per_point](float v) { return std::round(v * pixels_per_point) / pixels_per_point; };
    // A plain galley's characters show themselves in their section's face.
    uint16_t face_section = UINT16_MAX;
    GlyphVisual plain_visual;
    auto const& glyphs = this->glyphs();
    auto const& visuals = this->visuals();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        auto const& g = glyphs[i];
        auto const& format = m_job.sections[g.section].format;
        if (visuals.empty() && g.section != face_section) {
            face_section = g.section;
            plain_visual.face = face_for(format.family, format.weight, format.italic);
        }
        plain_visual.render_char = g.chr;
        auto const& v = visuals.empty() ? plain_visual : visuals[i];
        if (!v.visible)
            continue;
        if (v.emoji) {
            auto const& m = EmojiFont::instance().metrics();
            auto const& row = m_rows[g.row];
            // Emoji metrics are in ems, hence the factor of the font size. Emoji go to their own
            // list and have no effect on completeness.
            Vec2 min { snap(g.x), snap(row.baseline - m.top * format.size) };
            m_emoji_quads.push_back({ Rect::from_min_size(min, Vec2 { m.width, m.height } * format.size), g.chr });
            continue;
        }
        FontKey key = FontKey::for_pixels(format.size * pixels_per_point, v.face);
        ImFontGlyph const* baked = atlas.glyph(key, v.render_char);
        if (!baked) {
            // Characters above the BMP have no baked glyphs in this ImGui
            // build; they draw nothing rather than holding up the frame.
            if (v.render_char <= 0xFFFF)
                m_quads_complete = false;
            continue;
        }
        // A blank glyph such as a space is baked but has nothing to draw, so it does not make the
        // result incomplete.
        if (!baked->Visible)
            continue;
        // Converts baked pixels to points, using the key's own pixel size because that is what was
        // baked: size 14 from a 28 pixel glyph gives 0.5.
        float k = format.size / key.pixels();
        float base = atlas.baseline(key);
        auto const& row = m_rows[g.row];
        float x0 = snap(g.x + baked->X0 * k);
        // Baked heights count from the line's top, so the baked baseline is taken off first: Y0 =
        // 4, base = 22 and k = 0.5 put the top 9 points above the row's baseline.
        float y0 = snap(row.baseline + (baked->Y0 - base) * k);
        GlyphQuad q;
        q.rect = Rect::from_min_size({ x0, y0 }, { (baked->X1 - baked->X0) * k, (baked->Y1 - baked->Y0) * k });
        q.uv_min = { baked->U0, baked->V0 };
        q.uv_max = { baked->U1, baked->V1 };
        q.color = format.color;
        m_quads.push_back(q);
    }
    // Underlines: one quad per run of underlined glyphs in a row, drawn with
    // the atlas's white pixel.
    ImVec2 white = atlas.imgui_atlas().TexUvWhitePixel;
    for (auto const& row : m_rows) {
        uint32_t i = row.glyph_begin;
        while (i < row.glyph_end) {
            auto const& f = m_job.sections[glyphs[i].section].format;
            if (!f.underline || glyphs[i].chr == '\n') {
                ++i;
                continue;
            }
            // The run may cross into further underlined sections; its offset and colour come from
            // the first glyph's format.
            uint32_t j = i;
            while (j < row.glyph_end && m_job.sections[glyphs[j].section].format.underline && glyphs[j].chr != '\n')
                ++j;
            // The line sits a tenth of the font size below the baseline but at least one point:
            // 1.4 for size 14, 1 for size 8. It is one device pixel thick.
            float y = snap(row.baseline + std::max(1.0f, f.size * 0.1f));
            GlyphQuad q;
            q.rect = Rect::from_min_max({ glyphs[i].x, y }, { glyphs[j - 1].x + glyphs[j - 1].advance, y + 1.0f / pixels_per_point });
            q.uv_min = { white.x, white.y };
            q.uv_max = { white.x, white.y };
            q.color = f.color;
            m_quads.push_back(q);
            i = j;
        }
    }
    complete = m_quads_complete;
    return m_quads;
}

}

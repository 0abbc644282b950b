#include "ui/core/text/emoji_font.h"
#include "ui/core/text/font_atlas.h"
#include "ui/core/text/galley.h"
#include "ui/core/text/utf8.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui {

namespace {

// Characters that take no room and draw nothing: joiners, variation
// selectors and other format characters that only shaping would use.
bool is_invisible(char32_t c)
{
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F)
        || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x00AD;
}

bool is_break_space(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

struct Metrics {
    float top;    // Baseline minus the top of the row part this glyph needs.
    float bottom; // Bottom of that part minus the baseline.
};

Metrics vertical_metrics(TextFormat const& f)
{
    FaceId face = face_for(f.family, f.weight, f.italic);
    auto const& m = FaceLibrary::instance().metrics(face);
    float ascent = m.ascent * f.size;
    float descent = m.descent * f.size;
    float natural = (m.ascent + m.descent + m.line_gap) * f.size;
    float height = f.line_height.value_or(natural);
    float half_leading = (height - ascent - descent) / 2;
    return { half_leading + ascent, half_leading + descent };
}

}

uint64_t hash_bytes(void const* data, size_t size, uint64_t seed)
{
    // A multiply-and-fold hash over 8-byte words: several times faster than
    // a byte-wise hash on the long texts of a timeline.
    auto const* p = static_cast<unsigned char const*>(data);
    constexpr uint64_t k0 = 0xa0761d6478bd642full;
    constexpr uint64_t k1 = 0xe7037ed1a0b428dbull;
    auto mix = [](uint64_t a, uint64_t b) {
        __uint128_t r = static_cast<__uint128_t>(a) * b;
        return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
    };
    uint64_t h = seed ^ mix(size ^ k0, k1);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = mix(h ^ w ^ k0, k1);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, size - i);
    return mix(h ^ tail ^ k1, k0 ^ size);
}

uint64_t hash_format(TextFormat const& f, uint64_t seed)
{
    struct Packed {
        float size;
        float letter_spacing;
        float line_height;
        uint16_t weight;
        uint8_t family;
        uint8_t flags;
        uint8_t rgba[4];
    } packed {};
    packed.size = f.size;
    packed.letter_spacing = f.letter_spacing;
    packed.line_height = f.line_height.value_or(-1);
    packed.weight = f.weight;
    packed.family = static_cast<uint8_t>(f.family);
    packed.flags = static_cast<uint8_t>((f.italic ? 1 : 0) | (f.underline ? 2 : 0) | (f.line_height ? 4 : 0));
    packed.rgba[0] = f.color.r;
    packed.rgba[1] = f.color.g;
    packed.rgba[2] = f.color.b;
    packed.rgba[3] = f.color.a;
    return hash_bytes(&packed, sizeof packed, seed);
}

uint64_t hash_job(std::string_view text, std::span<LayoutSection const> sections, float wrap_width, uint32_t max_rows,
    char32_t overflow_character, bool break_anywhere, HAlign halign)
{
    uint64_t h = hash_bytes(text.data(), text.size(), 0x51ed27);
    for (auto const& s : sections) {
        float lead = s.leading_space;
        h = hash_bytes(&lead, sizeof lead, h);
        uint32_t range[2] = { s.begin, s.end };
        h = hash_bytes(range, sizeof range, h);
        h = hash_format(s.format, h);
    }
    struct {
        float wrap;
        uint32_t rows;
        char32_t overflow;
        uint8_t anywhere;
        uint8_t align;
    } tail {};
    tail.wrap = wrap_width;
    tail.rows = max_rows;
    tail.overflow = overflow_character;
    tail.anywhere = break_anywhere;
    tail.align = static_cast<uint8_t>(halign);
    return hash_bytes(&tail, sizeof tail, h);
}

uint64_t LayoutJob::hash() const
{
    return hash_job(text, sections, wrap_width, max_rows, overflow_character, break_anywhere, halign);
}

std::shared_ptr<Galley> layout(LayoutJob job)
{
    auto galley = std::make_shared<Galley>();
    auto& faces = FaceLibrary::instance();
    auto& glyphs = galley->m_glyphs;
    auto& rows = galley->m_rows;
    // What each character shows is kept only when some character shows
    // something else than itself in its section's face (an emoji, a
    // fallback glyph, an invisible character): plain text needs none.
    static thread_local std::vector<Galley::Visual> visuals;
    visuals.clear();
    bool plain = true;

    if (job.sections.empty())
        job.sections.push_back({ 0, 0, static_cast<uint32_t>(job.text.size()), TextFormat {} });

    float const wrap = job.wrap_width;
    bool const wrapping = std::isfinite(wrap) && wrap > 0;

    // What every character of a section shares, worked out once.
    struct SectionInfo {
        FaceId face;
        float size;
        float letter_spacing;
        Metrics metrics;
        // Advances of the face's characters below U+0100.
        float const* latin;
        // The section's first glyph, which carries its leading space.
        uint32_t first_glyph;
    };
    // Scratch space kept between layouts (layout runs on the UI thread).
    static thread_local std::vector<SectionInfo> infos;
    infos.clear();
    for (auto const& section : job.sections) {
        auto const& f = section.format;
        FaceId face = face_for(f.family, f.weight, f.italic);
        infos.push_back({ face, f.size, f.letter_spacing, vertical_metrics(f), faces.advance_page(face, 0), 0 });
    }
    bool const any_lead = std::any_of(job.sections.begin(), job.sections.end(), [](auto const& s) { return s.leading_space != 0; });
    auto lead_of = [&](uint32_t i) {
        if (!any_lead)
            return 0.0f;
        uint16_t s = glyphs[i].section;
        return infos[s].first_glyph == i ? job.sections[s].leading_space : 0.0f;
    };

    // Pass one: one glyph per character with its advance; the x positions
    // and rows are assigned by the wrapping pass below.
    auto& emoji = EmojiFont::instance();
    auto measure = [&](Glyph& g, char32_t c, uint16_t section, char32_t next) {
        auto const& f = job.sections[section].format;
        FaceId face = infos[section].face;
        Galley::Visual v { c, face, true, false };
        float advance = 0;
        if (c == '\n') {
            v.visible = false;
        } else if (c == '\t') {
            v.visible = false;
            advance = faces.advance_em(face, ' ') * f.size * 4;
        } else if (is_invisible(c)) {
            v.visible = false;
        } else if (has_emoji_presentation(c, next) && emoji.has_glyph(c)) {
            v.emoji = true;
            advance = emoji.metrics().advance * f.size;
        } else {
            // Only characters of the Basic Multilingual Plane can be baked
            // into the atlas of this ImGui build; others show the
            // replacement character.
            if (c > 0xFFFF)
                v.render_char = utf8::replacement;
            if (!faces.has_glyph(face, v.render_char)) {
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
            advance = faces.advance_em(v.face, v.render_char) * f.size;
        }
        if (c != '\n')
            advance += f.letter_spacing;
        g = {};
        g.chr = c;
        g.advance = advance;
        g.section = section;
        return v;
    };
    // Keeps the visual of glyph `index`; the first one that is not plain
    // writes those of the plain glyphs before it.
    auto keep_visual = [&](Galley::Visual v, uint32_t index) {
        auto const& g = glyphs[index];
        if (plain && v.render_char == g.chr && v.face == infos[g.section].face && v.visible && !v.emoji)
            return;
        if (plain) {
            plain = false;
            visuals.clear();
            for (uint32_t j = 0; j < index; ++j)
                visuals.push_back({ glyphs[j].chr, infos[glyphs[j].section].face, true, false });
        }
        visuals.push_back(v);
    };
    // At most one glyph per byte.
    glyphs.reserve(job.text.size());
    uint32_t n = 0;
    std::string_view const text(job.text);
    auto next_char = [&](size_t& pos, size_t end) -> char32_t {
        auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            ++pos;
            return byte;
        }
        return utf8::decode(text.substr(0, end), pos);
    };
    for (uint16_t s = 0; s < job.sections.size(); ++s) {
        auto const& section = job.sections[s];
        auto& info = infos[s];
        info.first_glyph = n;
        size_t pos = std::min<size_t>(section.begin, text.size());
        size_t end = std::max(pos, std::min<size_t>(section.end, text.size()));
        if (pos >= end)
            continue;
        char32_t c = next_char(pos, end);
        bool more = true;
        while (more) {
            // One character of lookahead: a following U+FE0F asks for the
            // emoji presentation.
            more = pos < end;
            char32_t next = more ? next_char(pos, end) : 0;
            float latin = c >= 0x20 && c < 0x80 ? info.latin[c] : -1;
            if (latin >= 0 && next != 0xFE0F) {
                // Printable ASCII the face has: no emoji, fallback or
                // invisible character to consider.
                // (Made in place: a glyph built on the stack and copied in
                // stalls on reading back its fresh stores.)
                float advance = latin * info.size;
                advance += info.letter_spacing;
                glyphs.emplace_back(c, 0.0f, advance, 0u, s);
                if (!plain)
                    visuals.push_back({ c, info.face, true, false });
            } else {
                auto v = measure(glyphs.emplace_back(), c, s, next);
                keep_visual(v, n);
            }
            ++n;
            c = next;
        }
    }
    // Pass two: rows. A row ends at a line feed, or when the next character
    // would cross the wrap width: then at the last space in the row, or
    // before that character when the row has no space (a long word).
    struct RowSpan {
        uint32_t begin;
        uint32_t end;
        bool newline;
        bool soft;
    };
    static thread_local std::vector<RowSpan> spans;
    spans.clear();
    {
        uint32_t row_begin = 0;
        float x = 0;
        uint32_t last_break = 0; // Glyph index a row may start at, 0 = none.
        for (uint32_t i = 0; i < n; ++i) {
            auto& g = glyphs[i];
            float lead = lead_of(i);
            if (g.chr == '\n') {
                g.x = x + lead;
                g.row = static_cast<uint32_t>(spans.size());
                spans.push_back({ row_begin, i + 1, true, false });
                row_begin = i + 1;
                x = 0;
                last_break = 0;
                continue;
            }
            float start = x + lead;
            bool overflows = wrapping && i > row_begin && start + g.advance > wrap + 0.001f && !is_break_space(g.chr);
            if (overflows) {
                uint32_t cut = (!job.break_anywhere && last_break > row_begin) ? last_break : i;
                spans.push_back({ row_begin, cut, false, true });
                row_begin = cut;
                last_break = 0;
                x = 0;
                auto row = static_cast<uint32_t>(spans.size());
                for (uint32_t j = cut; j < i; ++j) {
                    glyphs[j].x = x + lead_of(j);
                    glyphs[j].row = row;
                    x = glyphs[j].x + glyphs[j].advance;
                }
                start = x + lead;
            }
            g.x = start;
            g.row = static_cast<uint32_t>(spans.size());
            x = start + g.advance;
            if (is_break_space(g.chr) || job.break_anywhere)
                last_break = i + 1;
        }
        spans.push_back({ row_begin, n, false, false });
    }

    // Pass three: shorten to the row limit.
    if (spans.size() > job.max_rows && job.max_rows > 0) {
        spans.resize(job.max_rows);
        galley->m_elided = true;
        auto& last = spans.back();
        uint32_t end = last.end;
        // Drop the line feed and trailing spaces; the overflow character
        // follows the last visible character.
        while (end > last.begin && (glyphs[end - 1].chr == '\n' || is_break_space(glyphs[end - 1].chr)))
            --end;
        uint16_t section = end > 0 ? glyphs[end - 1].section : 0;
        Glyph ellipsis;
        auto ellipsis_visual = measure(ellipsis, job.overflow_character, section, 0);
        auto fits = [&](uint32_t upto) {
            float x = upto > last.begin ? glyphs[upto - 1].x + glyphs[upto - 1].advance : 0;
            return !wrapping || x + ellipsis.advance <= wrap + 0.001f;
        };
        while (end > last.begin && !fits(end))
            --end;
        ellipsis.x = end > last.begin ? glyphs[end - 1].x + glyphs[end - 1].advance : 0;
        ellipsis.row = static_cast<uint32_t>(spans.size() - 1);
        glyphs.resize(end);
        if (!plain)
            visuals.resize(end);
        glyphs.push_back(ellipsis);
        keep_visual(ellipsis_visual, end);
        last.end = static_cast<uint32_t>(glyphs.size());
        last.newline = false;
    } else if (job.max_rows == 0) {
        spans.clear();
        glyphs.clear();
        visuals.clear();
        galley->m_elided = !job.text.empty();
        spans.push_back({ 0, 0, false, false });
    }

    // Pass four: vertical placement and row rectangles.
    float y = 0;
    float widest = 0;
    rows.reserve(spans.size() + 1);
    bool const one_section = infos.size() == 1;
    auto add_row = [&](RowSpan const& span, uint16_t fallback_section) {
        float top = 0, bottom = 0;
        if (span.begin == span.end) {
            auto const& m = infos[fallback_section].metrics;
            top = m.top;
            bottom = m.bottom;
        } else if (one_section) {
            top = std::max(0.0f, infos[0].metrics.top);
            bottom = std::max(0.0f, infos[0].metrics.bottom);
        } else {
            for (uint32_t i = span.begin; i < span.end; ++i) {
                auto const& m = infos[glyphs[i].section].metrics;
                top = std::max(top, m.top);
                bottom = std::max(bottom, m.bottom);
            }
        }
        GalleyRow row;
        row.glyph_begin = span.begin;
        row.glyph_end = span.end;
        row.ends_with_newline = span.newline;
        row.baseline = y + top;
        // A soft-wrapped row does not count its hanging spaces.
        uint32_t visible_end = span.end;
        if (span.newline && visible_end > span.begin)
            --visible_end;
        if (span.soft) {
            while (visible_end > span.begin && is_break_space(glyphs[visible_end - 1].chr))
                --visible_end;
        }
        // Leading space belongs to the glyph (its x already includes it), so
        // a row's left edge is always 0.
        float right = visible_end > span.begin ? glyphs[visible_end - 1].x + glyphs[visible_end - 1].advance : 0;
        row.rect = Rect::from_min_max({ 0, y }, { std::max(0.0f, right), y + top + bottom });
        widest = std::max(widest, row.rect.max.x);
        y = row.rect.max.y;
        rows.push_back(row);
    };
    uint16_t last_section = 0;
    for (auto const& span : spans) {
        if (span.begin < span.end)
            last_section = glyphs[span.end - 1].section;
        add_row(span, last_section);
    }
    // A text ending in a line feed has an empty row after it, where the
    // cursor goes.
    if (!spans.empty() && spans.back().newline) {
        uint32_t n = static_cast<uint32_t>(glyphs.size());
        add_row({ n, n, false, false }, last_section);
    }

    if (job.halign != HAlign::Left) {
        for (auto& row : rows) {
            float shift = widest - row.rect.width();
            if (job.halign == HAlign::Center)
                shift /= 2;
            row.rect = row.rect.translate({ shift, 0 });
            for (uint32_t i = row.glyph_begin; i < row.glyph_end; ++i)
                glyphs[i].x += shift;
        }
    }

    galley->m_rect = Rect::from_min_max({ 0, 0 }, { widest, y });
    if (!plain)
        galley->m_visuals.assign(visuals.begin(), visuals.end());
    galley->m_job = std::move(job);
    return galley;
}

std::string Galley::text() const
{
    if (!m_elided)
        return m_job.text;
    std::string out;
    for (auto const& g : m_glyphs)
        utf8::append(out, g.chr);
    return out;
}

uint32_t Galley::row_begin(uint32_t row) const
{
    return row < m_rows.size() ? m_rows[row].glyph_begin : char_count();
}

uint32_t Galley::row_end(uint32_t row) const
{
    if (row >= m_rows.size())
        return char_count();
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
    return m_glyphs[index].row;
}

Rect Galley::char_rect(uint32_t index) const
{
    if (m_rows.empty())
        return {};
    if (index >= char_count()) {
        auto const& row = m_rows.back();
        float x = row.glyph_end > row.glyph_begin && !row.ends_with_newline ? m_glyphs[row.glyph_end - 1].x + m_glyphs[row.glyph_end - 1].advance : row.rect.min.x;
        return Rect::from_min_max({ x, row.rect.min.y }, { x, row.rect.max.y });
    }
    auto const& g = m_glyphs[index];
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
    while (row + 1 < m_rows.size() && pos.y >= m_rows[row].rect.max.y)
        ++row;
    uint32_t begin = row_begin(row);
    uint32_t end = row_end(row);
    for (uint32_t i = begin; i < end; ++i) {
        auto const& g = m_glyphs[i];
        if (pos.x < g.x + g.advance / 2)
            return i;
    }
    return end;
}

std::vector<GlyphQuad> const& Galley::quads(FontAtlas& atlas, float pixels_per_point, bool& complete) const
{
    if (m_quads_generation == atlas.generation() && m_quads_scale == pixels_per_point && m_quads_complete) {
        complete = true;
        return m_quads;
    }
    m_quads.clear();
    m_emoji_quads.clear();
    m_quads_complete = true;
    m_quads_generation = atlas.generation();
    m_quads_scale = pixels_per_point;
    auto snap = [pixels_per_point](float v) { return std::round(v * pixels_per_point) / pixels_per_point; };
    // A plain galley's characters show themselves in their section's face.
    uint16_t face_section = UINT16_MAX;
    Visual plain_visual;
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        auto const& g = m_glyphs[i];
        auto const& format = m_job.sections[g.section].format;
        if (m_visuals.empty() && g.section != face_section) {
            face_section = g.section;
            plain_visual.face = face_for(format.family, format.weight, format.italic);
        }
        plain_visual.render_char = g.chr;
        auto const& v = m_visuals.empty() ? plain_visual : m_visuals[i];
        if (!v.visible)
            continue;
        if (v.emoji) {
            auto const& m = EmojiFont::instance().metrics();
            auto const& row = m_rows[g.row];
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
        if (!baked->Visible)
            continue;
        float k = format.size / key.pixels();
        float base = atlas.baseline(key);
        auto const& row = m_rows[g.row];
        float x0 = snap(g.x + baked->X0 * k);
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
            auto const& f = m_job.sections[m_glyphs[i].section].format;
            if (!f.underline || m_glyphs[i].chr == '\n') {
                ++i;
                continue;
            }
            uint32_t j = i;
            while (j < row.glyph_end && m_job.sections[m_glyphs[j].section].format.underline && m_glyphs[j].chr != '\n')
                ++j;
            float y = snap(row.baseline + std::max(1.0f, f.size * 0.1f));
            GlyphQuad q;
            q.rect = Rect::from_min_max({ m_glyphs[i].x, y }, { m_glyphs[j - 1].x + m_glyphs[j - 1].advance, y + 1.0f / pixels_per_point });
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

/*
 * Splits a text into rows, places them in a galley, and hashes the inputs of a layout. lay_out
 * takes each character's advance from a measure, made on the spot when none is given, then cuts
 * the characters into row spans, applies the row limit, and computes rectangles and alignment. A
 * galley cut to the row limit holds its own glyphs, while the others keep the measure. The hashes
 * are chained, each result seeding the next. Spans and x positions live in per-thread scratch
 * vectors that the next layout overwrites.
 */
#include "ui/core/text/galley.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui {

namespace {

// U+00A0 and U+2007 are left out, so a row does not break after either. Line feeds are handled
// before this is asked.
bool is_break_space(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

}

// The size enters the first and last steps, so inputs that differ only in trailing zero bytes are
// told apart although the tail is padded with zeros. For 11 bytes the loop takes one word and the
// tail the other 3.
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
    // The fields fill 20 bytes without gaps, so no padding is hashed. A new field has to keep it
    // that way, or equal formats could hash differently.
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
    // Bit 4 tells an absent line height from a given height of -1, as both are packed as -1.
    packed.flags = static_cast<uint8_t>((f.italic ? 1 : 0) | (f.underline ? 2 : 0) | (f.line_height ? 4 : 0));
    packed.rgba[0] = f.color.r;
    packed.rgba[1] = f.color.g;
    packed.rgba[2] = f.color.b;
    packed.rgba[3] = f.color.a;
    return hash_bytes(&packed, sizeof packed, seed);
}

uint64_t hash_text(std::string_view text, std::span<LayoutSection const> sections)
{
    uint64_t h = hash_bytes(text.data(), text.size(), 0x51ed27);
    for (auto const& s : sections) {
        float lead = s.leading_space;
        h = hash_bytes(&lead, sizeof lead, h);
        uint32_t range[2] = { s.begin, s.end };
        h = hash_bytes(range, sizeof range, h);
        h = hash_format(s.format, h);
    }
    return h;
}

// The text hash comes in as the seed, so hashing one text at several widths need not read its
// bytes again.
uint64_t hash_wrapping(uint64_t text_hash, float wrap_width, uint32_t max_rows, char32_t overflow_character, bool break_anywhere,
    HAlign halign)
{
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
    return hash_bytes(&tail, sizeof tail, text_hash);
}

uint64_t hash_job(std::string_view text, std::span<LayoutSection const> sections, float wrap_width, uint32_t max_rows,
    char32_t overflow_character, bool break_anywhere, HAlign halign)
{
    return hash_wrapping(hash_text(text, sections), wrap_width, max_rows, overflow_character, break_anywhere, halign);
}

uint64_t LayoutJob::hash() const
{
    return hash_job(text, sections, wrap_width, max_rows, overflow_character, break_anywhere, halign);
}

std::shared_ptr<Galley> layout(LayoutJob job)
{
    return layout(std::move(job), nullptr);
}

std::shared_ptr<Galley> layout(LayoutJob job, std::shared_ptr<TextMeasure const> measure)
{
    auto galley = std::make_shared<Galley>();
    galley->m_job = std::move(job);
    lay_out(*galley, std::move(measure));
    return galley;
}

// The target needs its job set and must otherwise be fresh: rows and glyphs are appended, and the
// elided flag is raised but not cleared. A measure passed in has to come from the same text and
// sections, since one section index is used for both.
void lay_out(Galley& target, std::shared_ptr<TextMeasure const> measure)
{
    Galley* const galley = &target;
    auto& job = galley->m_job;
    if (job.sections.empty())
        job.sections.push_back({ 0, 0, static_cast<uint32_t>(job.text.size()), TextFormat {} });
    if (!measure)
        measure = std::make_shared<TextMeasure>(measure_text(job));
    auto const& m = *measure;
    auto const& chars = m.chars;
    auto& rows = galley->m_rows;
    auto const n = static_cast<uint32_t>(chars.size());

    float const wrap = job.wrap_width;
    // An infinite, NaN, zero or negative width turns wrapping off, which leaves line feeds as the
    // only row ends.
    bool const wrapping = std::isfinite(wrap) && wrap > 0;

    // Rows. A row ends at a line feed, or when the next character would
    // cross the wrap width: then at the last space in the row, or before
    // that character when the row has no space (a long word). The x
    // positions go to scratch space kept between layouts (layout runs on
    // the UI thread); only an elided galley keeps them, the others' glyphs
    // are made again from the measure when asked for.
    struct RowSpan {
        // The range is half open. It indexes characters, or the galley's own glyphs once the row
        // limit has been applied.
        uint32_t begin;
        uint32_t end;
        bool newline;
        bool soft;
    };
    static thread_local std::vector<RowSpan> spans;
    static thread_local std::vector<float> x_scratch;
    spans.clear();
    if (x_scratch.size() < n)
        x_scratch.resize(n);
    float* const xs = x_scratch.data();
    // Most texts have no leading space: their loop adds none.
    auto wrap_rows = [&](auto lead_of) {
        uint32_t row_begin = 0;
        float x = 0;
        uint32_t last_break = 0; // Character index a row may start at, 0 = none.
        for (uint32_t i = 0; i < n; ++i) {
            char32_t const chr = chars[i].chr;
            float const advance = chars[i].advance;
            float const lead = lead_of(i);
            if (chr == '\n') {
                xs[i] = x + lead;
                spans.push_back({ row_begin, i + 1, true, false });
                row_begin = i + 1;
                x = 0;
                last_break = 0;
                continue;
            }
            bool const space = is_break_space(chr);
            float start = x + lead;
            // Spaces do not start a new row but hang past the edge, and a row takes at least one
            // character however narrow the width. The small tolerance absorbs rounding in the
            // summed advances. With 10-point characters and a wrap width of 40, the d of "ab cd"
            // would end at 50, so the row is cut at 3, after the space; c moves to x 0 and d to
            // 10.
            if (wrapping && start + advance > wrap + 0.001f && i > row_begin && !space) {
                uint32_t cut = (!job.break_anywhere && last_break > row_begin) ? last_break : i;
                spans.push_back({ row_begin, cut, false, true });
                row_begin = cut;
                last_break = 0;
                x = 0;
                // Characters after the break were already placed in the old row and get new
                // positions here. None of them is a space to break at, since last_break was the
                // latest one, so it can start again from 0.
                for (uint32_t j = cut; j < i; ++j) {
                    xs[j] = x + lead_of(j);
                    x = xs[j] + chars[j].advance;
                }
                start = x + lead;
            }
            xs[i] = start;
            x = start + advance;
            if (space || job.break_anywhere)
                last_break = i + 1;
        }
        // The last row is added even when empty: an empty text gives one row from 0 to 0, and
        // "a\n" gives 0 to 2 and then 2 to 2.
        spans.push_back({ row_begin, n, false, false });
    };
    if (m.any_leading_space)
        wrap_rows([&](uint32_t i) { return m.lead_of(i); });
    else
        wrap_rows([](uint32_t) { return 0.0f; });

    // Shorten to the row limit: the galley keeps its own glyphs, the kept
    // characters and the overflow character.
    auto& glyphs = galley->m_glyphs;
    auto& visuals = galley->m_visuals;
    if (spans.size() > job.max_rows && job.max_rows > 0) {
        spans.resize(job.max_rows);
        galley->m_elided = true;
        galley->m_glyphs_made = true;
        auto& last = spans.back();
        uint32_t end = last.end;
        // Drop the line feed and trailing spaces; the overflow character
        // follows the last visible character.
        while (end > last.begin && (chars[end - 1].chr == '\n' || is_break_space(chars[end - 1].chr)))
            --end;
        // Picked before more characters are dropped for width, so the overflow character keeps the
        // format of the last visible one even if that one goes.
        uint16_t section = end > 0 ? m.section_of(end - 1) : 0;
        auto [ellipsis, ellipsis_visual] = measure_char(job, m, job.overflow_character, section, 0);
        auto right_of = [&](uint32_t upto) { return upto > last.begin ? xs[upto - 1] + chars[upto - 1].advance : 0.0f; };
        // Makes room for the overflow character. With a width of 40, four 10-point characters and
        // a 10-point overflow character would reach 50, so one is dropped and the overflow
        // character starts at 30. An emptied row ends the loop, even if the overflow character
        // alone is too wide.
        while (end > last.begin && wrapping && right_of(end) + ellipsis.advance > wrap + 0.001f)
            --end;
        glyphs.reserve(end + 1);
        for (uint32_t r = 0; r < spans.size(); ++r) {
            // The bound by end matters only in the last row. Glyph i stays character i, and the
            // overflow character gets index end.
            for (uint32_t i = spans[r].begin; i < std::min(spans[r].end, end); ++i)
                glyphs.push_back({ chars[i].chr, xs[i], chars[i].advance, r, m.section_of(i) });
        }
        glyphs.push_back({ ellipsis.chr, right_of(end), ellipsis.advance, static_cast<uint32_t>(spans.size() - 1), section });
        bool const plain_ellipsis = ellipsis_visual.render_char == ellipsis.chr && ellipsis_visual.face == m.sections[section].face
            && ellipsis_visual.visible && !ellipsis_visual.emoji;
        if (!m.visuals.empty()) {
            visuals.assign(m.visuals.begin(), m.visuals.begin() + end);
            visuals.push_back(ellipsis_visual);
        } else if (!plain_ellipsis) {
            // Visuals are either absent or one per glyph, so an overflow character that is not
            // plain needs entries for the plain ones before it.
            for (uint32_t i = 0; i < end; ++i)
                visuals.push_back({ chars[i].chr, m.sections[m.section_of(i)].face, true, false });
            visuals.push_back(ellipsis_visual);
        }
        last.end = static_cast<uint32_t>(glyphs.size());
        last.newline = false;
    } else if (job.max_rows == 0) {
        spans.clear();
        galley->m_elided = !job.text.empty();
        galley->m_glyphs_made = true;
        spans.push_back({ 0, 0, false, false });
    }
    bool const own = galley->m_glyphs_made;
    // Spans of a shortened galley count the overflow character, which the measure lacks, so
    // lookups from here on have to go through these helpers.
    auto chr_at = [&](uint32_t i) { return own ? glyphs[i].chr : chars[i].chr; };
    auto section_at = [&](uint32_t i) { return own ? glyphs[i].section : m.section_of(i); };
    auto right_at = [&](uint32_t i) { return own ? glyphs[i].x + glyphs[i].advance : xs[i] + chars[i].advance; };

    // Vertical placement and row rectangles.
    float y = 0;
    float widest = 0;
    rows.reserve(spans.size() + 1);
    auto const& infos = m.sections;
    bool const one_section = infos.size() == 1;
    auto add_row = [&](RowSpan const& span, uint16_t fallback_section) {
        float top = 0, bottom = 0;
        if (span.begin == span.end) {
            // A row without characters, such as the one after a final line feed, takes its height
            // from the section of the last character before it, or from section 0 when there is
            // none.
            top = infos[fallback_section].top;
            bottom = infos[fallback_section].bottom;
        } else if (one_section) {
            top = std::max(0.0f, infos[0].top);
            bottom = std::max(0.0f, infos[0].bottom);
        } else {
            for (uint32_t i = span.begin; i < span.end; ++i) {
                auto const& info = infos[section_at(i)];
                // Characters of a row share one baseline, so the parts above and below it are
                // maximised separately. Sections of 12 over 8 and 20 over 6 give a row 28 high
                // with its baseline at 20.
                top = std::max(top, info.top);
                bottom = std::max(bottom, info.bottom);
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
            while (visible_end > span.begin && is_break_space(chr_at(visible_end - 1)))
                --visible_end;
        }
        // Leading space belongs to the glyph (its x already includes it), so
        // a row's left edge is always 0.
        float right = visible_end > span.begin ? right_at(visible_end - 1) : 0;
        // Negative letter spacing can pull the right edge below 0, hence the clamp. Spaces before
        // a line feed do count in the width, unlike those hanging at a soft wrap.
        row.rect = Rect::from_min_max({ 0, y }, { std::max(0.0f, right), y + top + bottom });
        widest = std::max(widest, row.rect.max.x);
        y = row.rect.max.y;
        rows.push_back(row);
    };
    uint16_t last_section = 0;
    for (auto const& span : spans) {
        if (span.begin < span.end)
            last_section = section_at(span.end - 1);
        add_row(span, last_section);
    }
    // A text ending in a line feed has an empty row after it, where the
    // cursor goes.
    if (!spans.empty() && spans.back().newline) {
        auto count = own ? static_cast<uint32_t>(glyphs.size()) : n;
        add_row({ count, count, false, false }, last_section);
    }

    // Alignment moves the rows; an elided galley's glyphs move with them
    // here, the others' when they are made.
    if (job.halign != HAlign::Left) {
        for (auto& row : rows) {
            // Rows align within the widest row, not the wrap width, so this has to wait until all
            // rows are added. With a widest row of 100, a row of 60 moves by 40, or by 20 when
            // centred.
            float shift = widest - row.rect.width();
            if (job.halign == HAlign::Center)
                shift /= 2;
            row.rect = row.rect.translate({ shift, 0 });
            if (own) {
                for (uint32_t i = row.glyph_begin; i < row.glyph_end; ++i)
                    glyphs[i].x += shift;
            }
        }
    }

    galley->m_rect = Rect::from_min_max({ 0, 0 }, { widest, y });
    // Moving the pointer leaves the measure itself in place. The galley holds on to it because its
    // glyphs may still have to be made from it.
    galley->m_measure = std::move(measure);
}

}

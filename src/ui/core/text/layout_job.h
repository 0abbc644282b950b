#pragma once

// A request to lay out text: the text, cut into sections that each have a
// format and an optional leading space, plus how to wrap and shorten it.

#include "ui/core/text/text_format.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class HAlign : uint8_t {
    Left,
    Center,
    Right,
};

struct LayoutSection {
    // Space before the section's first character, in points.
    float leading_space { 0 };
    // Byte range of the section in LayoutJob::text.
    uint32_t begin { 0 };
    uint32_t end { 0 };
    TextFormat format;

    bool operator==(LayoutSection const&) const = default;
};

struct LayoutJob {
    std::string text;
    std::vector<LayoutSection> sections;
    // Rows break at spaces (or inside a word that is wider than a row) to
    // stay within this width. Infinity disables wrapping.
    float wrap_width { std::numeric_limits<float>::infinity() };
    // Rows past this count are dropped and the last kept row ends in the
    // overflow character.
    uint32_t max_rows { std::numeric_limits<uint32_t>::max() };
    char32_t overflow_character { U'\u2026' };
    // Breaks at any character instead of at spaces.
    bool break_anywhere { false };
    HAlign halign { HAlign::Left };

    static LayoutJob simple(std::string_view text, TextFormat const& format,
        float wrap_width = std::numeric_limits<float>::infinity())
    {
        LayoutJob job;
        job.wrap_width = wrap_width;
        job.append(text, 0, format);
        return job;
    }
    static LayoutJob single_line(std::string_view text, TextFormat const& format)
    {
        return simple(text, format);
    }

    void append(std::string_view piece, float leading_space, TextFormat const& format)
    {
        auto begin = static_cast<uint32_t>(text.size());
        text.append(piece);
        sections.push_back({ leading_space, begin, static_cast<uint32_t>(text.size()), format });
    }
    // Empties the job but keeps its buffers, so a job rebuilt every frame
    // allocates nothing once it has grown to size.
    void clear()
    {
        text.clear();
        sections.clear();
        wrap_width = std::numeric_limits<float>::infinity();
        max_rows = std::numeric_limits<uint32_t>::max();
        overflow_character = U'\u2026';
        break_anywhere = false;
        halign = HAlign::Left;
    }

    // A hash of everything that decides the layout.
    uint64_t hash() const;
    bool operator==(LayoutJob const&) const = default;
};

// Fast 64-bit hashing of bytes and values, for cache keys.
uint64_t hash_bytes(void const* data, size_t size, uint64_t seed);
uint64_t hash_format(TextFormat const& f, uint64_t seed);
// The part of a job's hash that covers its text and sections, and the rest
// of it on top: galleys of one text at several widths share the first.
uint64_t hash_text(std::string_view text, std::span<LayoutSection const> sections);
uint64_t hash_wrapping(uint64_t text_hash, float wrap_width, uint32_t max_rows, char32_t overflow_character, bool break_anywhere,
    HAlign halign);
uint64_t hash_job(std::string_view text, std::span<LayoutSection const> sections, float wrap_width, uint32_t max_rows,
    char32_t overflow_character, bool break_anywhere, HAlign halign);

}

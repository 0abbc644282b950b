#pragma once

// The byte-level scanning loops of the pull reader, inline because they run
// for every string of every text.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#    include <emmintrin.h>
#endif

namespace json::detail {

// Bytes that end a plain run inside a string: the quote, the backslash,
// control bytes and the first byte of every non-ASCII sequence.
constexpr bool is_plain(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// Finds the first byte at or after p that is not plain. Strings are most of
// what the reader scans, so this goes sixteen bytes at a time where SSE2 is
// there (a signed compare with 0x20 flags control bytes and every byte of
// 0x80 or above at once), and eight at a time otherwise. In the word loop
// each test flags a byte exactly when no lower byte of the word was flagged,
// so the lowest flag names the first special byte.
[[gnu::always_inline]] inline char const* skip_plain(char const* p, char const* end)
{
#if defined(__SSE2__)
    __m128i const quote = _mm_set1_epi8('"');
    __m128i const backslash = _mm_set1_epi8('\\');
    __m128i const space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), _mm_cmplt_epi8(chunk, space));
        int mask = _mm_movemask_epi8(special);
        if (mask != 0)
            return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            std::uint64_t quote_bytes = w ^ (ones * '"');
            std::uint64_t backslash_bytes = w ^ (ones * '\\');
            std::uint64_t mask = (w & highs)
                | ((w - ones * 0x20) & ~w & highs)
                | ((quote_bytes - ones) & ~quote_bytes & highs)
                | ((backslash_bytes - ones) & ~backslash_bytes & highs);
            if (mask != 0)
                return p + (std::countr_zero(mask) >> 3);
            p += 8;
        }
    }
    while (p != end && is_plain(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Compares short runs (keys) without a call into the C library.
[[gnu::always_inline]] inline bool same_bytes(char const* a, char const* b, std::size_t n)
{
    // Two loads that overlap in the middle cover every length from w to 2w.
    auto same = [&]<typename Word>(Word) {
        Word x1, y1, x2, y2;
        std::memcpy(&x1, a, sizeof(Word));
        std::memcpy(&y1, b, sizeof(Word));
        std::memcpy(&x2, a + n - sizeof(Word), sizeof(Word));
        std::memcpy(&y2, b + n - sizeof(Word), sizeof(Word));
        return ((x1 ^ y1) | (x2 ^ y2)) == 0;
    };
    if (n >= 8)
        return n > 16 ? std::memcmp(a, b, n) == 0 : same(std::uint64_t {});
    if (n >= 4)
        return same(std::uint32_t {});
    if (n >= 2)
        return same(std::uint16_t {});
    return n == 0 || *a == *b;
}

}

#pragma once

// Widget ids: 64-bit hashes of texts and numbers, stable across frames and
// runs. An id made from a parent and a salt differs from the salt alone, so
// ("react", 2) under one popup never meets ("react", 2) under another.

#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace ui {

class Id {
public:
    constexpr Id() = default;
    static constexpr Id from_raw(uint64_t v) { return Id(v); }

    // Builds an id from any mix of texts and integers, e.g. Id::make("msg-action", id, label).
    template<typename... Parts>
    static constexpr Id make(Parts const&... parts)
    {
        uint64_t h = seed;
        (mix_part(h, parts), ...);
        return Id(finish(h));
    }

    // The id of a child: this id combined with a salt of texts and integers.
    template<typename... Parts>
    constexpr Id with(Parts const&... parts) const
    {
        uint64_t h = seed ^ (m_value * 0x9E3779B97F4A7C15ull);
        mix_u64(h, m_value);
        (mix_part(h, parts), ...);
        return Id(finish(h));
    }

    constexpr uint64_t value() const { return m_value; }
    constexpr bool is_null() const { return m_value == 0; }
    constexpr bool operator==(Id const&) const = default;
    constexpr auto operator<=>(Id const&) const = default;

private:
    constexpr explicit Id(uint64_t v)
        : m_value(v)
    {
    }

    static constexpr uint64_t seed = 0xcbf29ce484222325ull;
    static constexpr uint64_t prime = 0x100000001b3ull;

    static constexpr void mix_byte(uint64_t& h, uint8_t b)
    {
        h ^= b;
        h *= prime;
    }
    static constexpr void mix_u64(uint64_t& h, uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            mix_byte(h, uint8_t(v >> (i * 8)));
    }
    static constexpr void mix_text(uint64_t& h, std::string_view s)
    {
        // A type tag and the length keep ("ab", "c") apart from ("a", "bc").
        mix_byte(h, 's');
        mix_u64(h, s.size());
        for (char c : s)
            mix_byte(h, static_cast<uint8_t>(c));
    }
    template<typename T>
    static constexpr void mix_part(uint64_t& h, T const& part)
    {
        if constexpr (std::is_same_v<T, Id>) {
            mix_byte(h, 'i');
            mix_u64(h, part.m_value);
        } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            mix_byte(h, 'n');
            mix_u64(h, static_cast<uint64_t>(static_cast<int64_t>(part)));
        } else {
            mix_text(h, std::string_view(part));
        }
    }
    static constexpr uint64_t finish(uint64_t h)
    {
        // A final avalanche so that ids that differ in one byte differ everywhere;
        // zero is reserved for "no id".
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h == 0 ? 1 : h;
    }

    uint64_t m_value { 0 };
};

struct IdHash {
    size_t operator()(Id id) const { return static_cast<size_t>(id.value()); }
};

}

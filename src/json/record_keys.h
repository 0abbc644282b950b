#pragma once

// The field lookup of records (json/record.h) for a key that is not the one
// expected next.

#include "json/scan.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace json::detail {

// The lookup of a key that is not the one expected next: a perfect hash
// made at compile time from the record's keys. A key's word (its bytes, or
// for a long key its first and last eight, and its length) times a multiplier, top bits taken,
// names one slot, and the multiplier is searched for until no two keys of
// the record share a slot; so an unknown or shuffled key costs one probe
// and one comparison, about what the in-order check costs.
template<std::size_t N>
constexpr std::uint64_t load_word(char const* p)
{
    // Little-endian order of the bytes, whatever the machine's.
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
        std::conditional_t<N == 8, std::uint64_t, std::uint32_t> w;
        std::memcpy(&w, p, N);
        return w;
    }
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < N; ++i)
        w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return w;
}

// Every byte of a key up to sixteen bytes long goes into its word.
constexpr std::uint64_t key_word(std::string_view key)
{
    auto n = key.size();
    char const* p = key.data();
    std::uint64_t w = 0;
    if (n >= 8)
        w = load_word<8>(p) ^ std::rotl(load_word<8>(p + n - 8), 29);
    else if (n >= 4)
        w = load_word<4>(p) | (load_word<4>(p + n - 4) << 32);
    else if (n > 0)
        w = std::uint64_t(static_cast<unsigned char>(p[0])) | std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8
            | std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16;
    return w ^ (n * 0x9E3779B97F4A7C15ull);
}

constexpr std::size_t key_slot(std::string_view key, std::uint64_t multiplier, unsigned bits)
{
    return static_cast<std::size_t>((key_word(key) * multiplier) >> (64 - bits));
}

struct KeyHashing {
    std::uint64_t multiplier { 0 };
    unsigned bits { 0 };
    // False when no multiplier was found (keys alike in length and both
    // ends); the lookup then compares every key.
    bool found { false };
};

template<std::size_t N>
constexpr KeyHashing find_key_hashing(std::array<std::string_view, N> const& keys)
{
    if constexpr (N == 0) {
        return {};
    } else {
        unsigned least = 1;
        while ((std::size_t(1) << least) < N)
            ++least;
        for (unsigned bits = least + 1; bits <= least + 3; ++bits) {
            std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
            for (int attempt = 0; attempt < 256; ++attempt, multiplier += 0xD1B54A32D192ED02ull) {
                std::array<bool, 1024> used {};
                bool clash = false;
                for (auto key : keys) {
                    auto slot = key_slot(key, multiplier, bits);
                    if (used[slot]) {
                        clash = true;
                        break;
                    }
                    used[slot] = true;
                }
                if (!clash)
                    return { multiplier, bits, true };
            }
        }
        return {};
    }
}

template<auto const& Keys>
inline constexpr KeyHashing key_hashing_for = find_key_hashing(Keys);

template<auto const& Keys>
constexpr auto make_key_slots()
{
    constexpr auto hashing = key_hashing_for<Keys>;
    std::array<std::uint8_t, (std::size_t(1) << hashing.bits)> slots {};
    slots.fill(static_cast<std::uint8_t>(Keys.size()));
    if (hashing.found) {
        for (std::size_t i = 0; i < Keys.size(); ++i)
            slots[key_slot(Keys[i], hashing.multiplier, hashing.bits)] = static_cast<std::uint8_t>(i);
    }
    return slots;
}

template<auto const& Keys>
inline constexpr auto key_slots_for = make_key_slots<Keys>();

// The index of `key` in Keys, or Keys.size() when it is none of them.
template<auto const& Keys>
[[gnu::always_inline]] inline std::size_t find_out_of_order(std::string_view key)
{
    static_assert(Keys.size() < 255, "field indices are kept in bytes");
    constexpr auto hashing = key_hashing_for<Keys>;
    if constexpr (hashing.found) {
        std::size_t index = key_slots_for<Keys>[key_slot(key, hashing.multiplier, hashing.bits)];
        if (index < Keys.size() && Keys[index].size() == key.size() && same_bytes(Keys[index].data(), key.data(), key.size()))
            return index;
        return Keys.size();
    } else {
        for (std::size_t i = 0; i < Keys.size(); ++i) {
            if (Keys[i] == key)
                return i;
        }
        return Keys.size();
    }
}

// The same, with the key at `hint` tried first.
template<auto const& Keys>
std::size_t find_in_keys(std::string_view key, std::size_t hint)
{
    if (hint < Keys.size() && Keys[hint] == key)
        return hint;
    return find_out_of_order<Keys>(key);
}

}

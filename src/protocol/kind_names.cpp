// The kinds' names and the mapping from a name to its kind.

#include "protocol/server_message.h"

#include <array>
#include <cstdint>
#include <utility>

namespace protocol {

namespace {

template<std::size_t... I>
constexpr auto make_names(std::index_sequence<I...>)
{
    return std::array<std::string_view, sizeof...(I)> { std::variant_alternative_t<I, ServerMessage>::tag... };
}

// The names of the kinds 0 to 57, in index order; Other has none.
constexpr auto names = make_names(std::make_index_sequence<other_index> {});

constexpr std::size_t longest_name()
{
    std::size_t longest = 0;
    for (auto name : names)
        longest = std::max(longest, name.size());
    return longest;
}

constexpr std::size_t max_length = longest_name();
// No two lengths share more names than this; checked below.
constexpr std::size_t bucket_size = 8;

// The kinds grouped by the length of their names, so that a name is
// compared whole only with the few names of its own length.
struct Buckets {
    std::array<std::array<std::uint8_t, bucket_size>, max_length + 1> index {};
    std::array<std::uint8_t, max_length + 1> count {};
};

constexpr Buckets make_buckets()
{
    Buckets buckets;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto length = names[i].size();
        if (buckets.count[length] == bucket_size)
            throw "bucket_size is too small"; // fails the constant evaluation
        buckets.index[length][buckets.count[length]++] = static_cast<std::uint8_t>(i);
    }
    return buckets;
}

constexpr Buckets buckets = make_buckets();

}

std::size_t tag_index(std::string_view name)
{
    if (name.size() > max_length)
        return other_index;
    auto const& bucket = buckets.index[name.size()];
    for (std::size_t i = 0; i < buckets.count[name.size()]; ++i) {
        if (names[bucket[i]] == name)
            return bucket[i];
    }
    return other_index;
}

std::string_view kind_name(std::size_t index)
{
    if (index < names.size())
        return names[index];
    return "Other";
}

}

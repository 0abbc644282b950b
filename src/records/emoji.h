#pragma once

// The service's emoji catalogue, which the emoji picker shows by group.

#include "records/reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The read paths of these records, declared before the records so that no
// use of a reader can meet the engine's generic rule first.
namespace records {
struct EmojiEntry;
struct EmojiData;
}

namespace json {

template<>
struct Codec<records::EmojiEntry> : records::TextPath<records::EmojiEntry> { };
template<>
struct Codec<records::EmojiData> : records::TextPath<records::EmojiData> { };

}

namespace records {

struct EmojiEntry {
    std::string k; // The entry's key; kept, read by nothing.
    std::string c; // The emoji itself, as shown and sent.
    std::string n; // The name, the first thing the picker's search looks at.
    std::vector<std::string> w; // Further search words.
    // The index of the entry's group in EmojiData::groups. The service does
    // not promise it is in range: read it through group_index() or
    // group_name() below.
    std::uint64_t g { 0 };

    static Result<EmojiEntry> from_json_text(std::string_view text) { return json::read_text<EmojiEntry>(text); }

    friend bool operator==(EmojiEntry const&, EmojiEntry const&) = default;
};

constexpr auto json_fields(json::Tag<EmojiEntry>)
{
    return json::record("EmojiEntry",
        json::required("k", &EmojiEntry::k),
        json::required("c", &EmojiEntry::c),
        json::required("n", &EmojiEntry::n),
        json::field("w", &EmojiEntry::w),
        json::required("g", &EmojiEntry::g));
}

struct EmojiData {
    std::vector<std::string> groups;
    std::vector<EmojiEntry> emoji;

    static Result<EmojiData> from_json_text(std::string_view text) { return json::read_text<EmojiData>(text); }

    friend bool operator==(EmojiData const&, EmojiData const&) = default;
};

constexpr auto json_fields(json::Tag<EmojiData>)
{
    return json::record("EmojiData",
        json::required("groups", &EmojiData::groups),
        json::required("emoji", &EmojiData::emoji));
}

// The entry's group index when it names one of the catalogue's groups; none
// when it lies past the end of `groups`.
std::optional<std::size_t> group_index(EmojiData const& data, EmojiEntry const& entry);

// The name of the entry's group, or none when the index is out of range.
std::optional<std::string_view> group_name(EmojiData const& data, EmojiEntry const& entry);

}

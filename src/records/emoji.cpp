/*
 * Instantiates the catalogue's text readers and resolves an entry's group, with the range check
 * kept in one place.
 */
#include "records/emoji.h"
#include "records/read_paths.h"

namespace records {

template struct TextPath<EmojiEntry>;
template struct TextPath<EmojiData>;

std::optional<std::size_t> group_index(EmojiData const& data, EmojiEntry const& entry)
{
    // Compared before the cast, which could truncate a huge index where size_t is narrower.
    if (entry.g >= data.groups.size())
        return std::nullopt;
    return static_cast<std::size_t>(entry.g);
}

std::optional<std::string_view> group_name(EmojiData const& data, EmojiEntry const& entry)
{
    auto index = group_index(data, entry);
    if (!index)
        return std::nullopt;
    // The view points into `data`, which must outlive it unchanged.
    return data.groups[*index];
}

}

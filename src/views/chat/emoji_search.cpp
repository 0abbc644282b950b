/*
 * Turns the typed search into a query and ranks catalogue entries against it, matches in the name
 * before matches in a keyword. Only the query is lower-cased; names and keywords are compared as
 * they stand.
 */
#include "views/chat/emoji_search.h"

#include "app/text.h"

#include <algorithm>

namespace chat {

std::string emoji_query(std::string_view search) { return app::lower_case(app::trim(search)); }

namespace {

    // Compares whole words cut at spaces: in "red heart" the query "heart" is found but "hear" is
    // not. At the last word `space` is npos, and `substr` then gives all that is left.
    bool has_word(std::string_view name, std::string_view query)
    {
        while (true) {
            auto space = name.find(' ');
            if (name.substr(0, space) == query)
                return true;
            if (space == std::string_view::npos)
                return false;
            name.remove_prefix(space + 1);
        }
    }

}

std::optional<int> emoji_search_rank(std::string_view query, records::EmojiEntry const& entry)
{
    std::string_view name = entry.n;
    if (name.starts_with(query) || has_word(name, query))
        return 0;
    if (name.find(query) != std::string_view::npos)
        return 1;
    if (std::ranges::any_of(entry.w, [&](std::string const& w) { return w.starts_with(query); }))
        return 2;
    if (std::ranges::any_of(entry.w, [&](std::string const& w) { return w.find(query) != std::string::npos; }))
        return 3;
    return std::nullopt;
}

std::vector<std::string_view> emoji_search_hits(std::string_view query, records::EmojiData const& data)
{
    // One pass per rank keeps the catalogue's order among equals and stops
    // as soon as the best hits fill the list.
    std::vector<std::uint8_t> ranks;
    ranks.reserve(data.emoji.size());
    // 4 marks an entry that is no hit; the gathering loop ends at rank 3 and so leaves it out.
    for (auto const& entry : data.emoji)
        ranks.push_back(static_cast<std::uint8_t>(emoji_search_rank(query, entry).value_or(4)));
    std::vector<std::string_view> hits;
    for (std::uint8_t rank = 0; rank < 4 && hits.size() < max_emoji_hits; ++rank) {
        for (std::size_t i = 0; i < ranks.size() && hits.size() < max_emoji_hits; ++i) {
            if (ranks[i] == rank)
                hits.push_back(data.emoji[i].c);
        }
    }
    return hits;
}

}

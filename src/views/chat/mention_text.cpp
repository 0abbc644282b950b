/*
 * Finds the "@" fragment that ends at the cursor and replaces it with a full mention. Both
 * functions work on decoded code points, since the positions count characters and not bytes, and
 * encode their result as UTF-8 again.
 */
#include "views/chat/mention_text.h"

#include "util/utf8.h"

#include <algorithm>

namespace chat {

namespace {

    std::u32string decode(std::string_view text)
    {
        std::u32string out;
        out.reserve(text.size());
        while (!text.empty()) {
            auto seq = util::read_utf8_sequence(text);
            out.push_back(seq.fault == util::Utf8Fault::None ? seq.code_point : U'\uFFFD');
            // At least one byte is dropped each time, so the loop ends even if a faulty sequence
            // reports no length.
            text.remove_prefix(std::max<std::size_t>(seq.length, 1));
        }
        return out;
    }

    std::string encode(std::u32string_view chars)
    {
        std::string out;
        out.reserve(chars.size());
        for (char32_t c : chars)
            util::append_utf8(out, c);
        return out;
    }

    // The Unicode White_Space set.
    bool is_white_space(char32_t c)
    {
        return (c >= 9 && c <= 13) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
            || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    }

}

std::optional<MentionFragment> mention_fragment(std::string_view text, std::uint32_t cursor)
{
    auto chars = decode(text);
    std::size_t end = std::min<std::size_t>(cursor, chars.size());
    auto before = std::u32string_view(chars).substr(0, end);
    // The last "@" before the cursor counts: "hi @an" with the cursor at 6 gives position 3 and
    // the fragment "an".
    auto at = before.rfind(U'@');
    if (at == std::u32string_view::npos)
        return std::nullopt;
    auto fragment = before.substr(at + 1);
    if (fragment.size() > max_mention_fragment || std::ranges::any_of(fragment, is_white_space))
        return std::nullopt;
    return MentionFragment { static_cast<std::uint32_t>(at), encode(fragment) };
}

MentionInsertion insert_mention(std::string_view text, std::uint32_t at, std::uint32_t cursor, std::string_view name)
{
    auto chars = decode(text);
    std::size_t end = std::min<std::size_t>(cursor, chars.size());
    // Held to `end`, so the ranges copied below stay inside the text and never overlap.
    std::size_t start = std::min<std::size_t>(at, end);
    auto named = decode(name);
    std::u32string out;
    out.append(chars, 0, start);
    out.push_back(U'@');
    out.append(named);
    out.push_back(U' ');
    // Taken before the rest is added: "hi @an!" with the cursor at 6 and the name "Anna" becomes
    // "hi @Anna !", cursor at 9.
    auto new_cursor = static_cast<std::uint32_t>(out.size());
    out.append(chars, end);
    return { encode(out), new_cursor };
}

}

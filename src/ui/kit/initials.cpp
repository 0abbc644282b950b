/*
 * Derives initials by splitting a name into words at Unicode white space and upper-casing the
 * chosen characters through ICU.
 */
#include "ui/kit/initials.h"

#include "ui/core/text/utf8.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <vector>

namespace ui {

std::string upper_case(std::string_view utf8)
{
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // The root locale keeps the result independent of the user's language: "i" becomes "I" even on
    // a Turkish system.
    text.toUpper(icu::Locale::getRoot());
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string initials(std::string_view name)
{
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : utf8::decode_all(name)) {
        if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
            // Leading and repeated spaces add no empty words, so taking a word's first character
            // below is valid.
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it is cleared before reuse.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));

    if (words.empty())
        return "?";
    if (words.size() == 1)
        return upper_case(utf8::encode(std::u32string_view(words[0]).substr(0, 2)));
    std::u32string both { words.front()[0], words.back()[0] };
    return upper_case(utf8::encode(both));
}

}

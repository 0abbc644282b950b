// The emoji code table as a whole: which shapes it holds and how many of
// each, and where it starts and ends in byte order.

#include "ui/rich/emoji_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace {

enum class Shape {
    Single,
    Keycap,
    ThreeJoined,
    FiveJoined,
    Other,
};

Shape shape_of(std::string_view code)
{
    auto parts = std::count(code.begin(), code.end(), '-') + 1;
    if (parts == 1)
        return Shape::Single;
    if (parts == 2 && code.ends_with("-20e3"))
        return Shape::Keycap;
    // Every second part of a joined sequence is the joiner.
    std::size_t at = 0;
    for (long i = 0; i < parts; ++i) {
        auto end = std::min(code.find('-', at), code.size());
        auto part = code.substr(at, end - at);
        if ((i % 2 == 1) != (part == "200d"))
            return Shape::Other;
        at = end + 1;
    }
    if (parts == 3)
        return Shape::ThreeJoined;
    if (parts == 5)
        return Shape::FiveJoined;
    return Shape::Other;
}

bool listed(std::string_view code)
{
    return std::binary_search(rich::EMOJI_CODES.begin(), rich::EMOJI_CODES.end(), code);
}

TEST(EmojiTable, CountsOfEachShape)
{
    std::map<Shape, std::size_t> counts;
    for (auto code : rich::EMOJI_CODES)
        ++counts[shape_of(code)];
    EXPECT_EQ(counts[Shape::Single], 1377u);
    EXPECT_EQ(counts[Shape::Keycap], 12u);
    EXPECT_EQ(counts[Shape::ThreeJoined], 193u);
    EXPECT_EQ(counts[Shape::FiveJoined], 20u);
    EXPECT_EQ(counts[Shape::Other], 0u);
    EXPECT_EQ(rich::EMOJI_CODES.size(), 1602u);
}

TEST(EmojiTable, FirstAndLastEntries)
{
    auto const& codes = rich::EMOJI_CODES;
    EXPECT_EQ((std::array { codes[0], codes[1], codes[2] }), (std::array<std::string_view, 3> { "1f004", "1f0cf", "1f170" }));
    auto n = codes.size();
    EXPECT_EQ((std::array { codes[n - 3], codes[n - 2], codes[n - 1] }), (std::array<std::string_view, 3> { "39-20e3", "a9", "ae" }));
}

TEST(EmojiTable, WhichSequencesHavePictures)
{
    struct Row {
        std::string_view code;
        bool listed;
    } const rows[] = {
        // The twelve keycaps.
        { "23-20e3", true },
        { "2a-20e3", true },
        { "30-20e3", true },
        { "35-20e3", true },
        { "39-20e3", true },
        // Professions, flags and couples joined with U+200D.
        { "1f469-200d-2695", true },
        { "1f9d1-200d-1f4bb", true },
        { "1f3f3-200d-26a7", true },
        { "1f3f3-200d-1f308", true },
        { "1f441-200d-1f5e8", true },
        { "1f469-200d-2764-200d-1f468", true },
        { "1f9d1-200d-1f91d-200d-1f9d1", true },
        // Shapes without pictures: flags of two regional letters, seven
        // joined parts, and the skin tones on their own.
        { "1f1e9-1f1ea", false },
        { "1f469-200d-2764-200d-1f48b-200d-1f468", false },
        { "1f3fb", false },
        { "200d", false },
    };
    for (auto const& row : rows)
        EXPECT_EQ(listed(row.code), row.listed) << row.code;
}

}

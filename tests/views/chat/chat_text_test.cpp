// Excerpts cut by characters and the points of rounded corners.

#include "views/chat/chat_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::string repeat(std::string_view s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(TruncateEllipsis, CountsCharactersNotBytes)
{
    struct Case {
        std::string text;
        std::size_t n;
        std::string expected;
    };
    std::vector<Case> const cases = {
        { repeat("a", 140), 140, repeat("a", 140) },
        { repeat("a", 141), 140, repeat("a", 140) + "\u2026" },
        { repeat("\u00e9", 141), 140, repeat("\u00e9", 140) + "\u2026" },
        // A flag is two code points: it counts as two and may be cut between them.
        { "\U0001F1EB\U0001F1F7x", 1, "\U0001F1EB\u2026" },
        { "", 0, "" },
        { "ab", 0, "\u2026" },
        // Broken bytes count one each and are kept as they are.
        { "\xFF\xFE" "abc", 2, "\xFF\xFE\u2026" },
        { "a\xE2\x82", 5, "a\xE2\x82" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(chat::truncate_ellipsis(c.text, c.n), c.expected) << c.text.size() << " bytes, n " << c.n;
}

TEST(PushArcPoints, AppendsSevenPointsFromStartToAQuarterTurn)
{
    std::vector<ui::Vec2> points { { -1, -1 } };
    chat::push_arc_points(12, { 100, 50 }, -std::numbers::pi_v<float> / 2, points);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[0].x, -1) << "what was there stays";
    EXPECT_NEAR(points[1].x, 100, 1e-4);
    EXPECT_NEAR(points[1].y, 38, 1e-4);
    EXPECT_NEAR(points[7].x, 112, 1e-4);
    EXPECT_NEAR(points[7].y, 50, 1e-4);
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR(std::hypot(points[i].x - 100, points[i].y - 50), 12, 1e-4);
}

}

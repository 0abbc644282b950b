/*
 * Checks two input rules with tables: a text either gives the expected answer or is refused, and a
 * failing row prints its text.
 */
#include "util/db_id.h"
#include "util/username.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <gtest/gtest.h>

using util::is_valid_username;
using util::parse_db_id;

TEST(AccountKeys, DbIdsAreSignedDecimal32BitNumbersAfterTheLowerCasePrefix)
{
    struct Case {
        char const* text;
        std::optional<int32_t> id;
    };
    // The prefix takes just one dash, so a second one is the number's sign: "db--7" is -7. The
    // limits differ by one, so 2147483648 is refused while -2147483648 is the smallest id.
    Case cases[] = {
        { "db-42", 42 },
        { "db--7", -7 },
        { "db-+7", 7 },
        { "db-0", 0 },
        { "db-2147483647", 2147483647 },
        { "db--2147483648", INT32_MIN },
        { "db-2147483648", std::nullopt },
        { "db-99999999999999999999", std::nullopt },
        { "db-", std::nullopt },
        { "db--", std::nullopt },
        { "db-+", std::nullopt },
        { "DB-1", std::nullopt },
        { "db-1x", std::nullopt },
        { "db- 1", std::nullopt },
        { "db-+-1", std::nullopt },
        { "guest-1", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_db_id(c.text), c.id) << c.text;
}

TEST(AccountKeys, UsernamesAreThreeToTwentyFourAsciiWordCharactersOrDots)
{
    struct Case {
        // Holds std::string so the rows at the limit, 24 and 25 characters, can be built by
        // repetition.
        std::string text;
        bool valid;
    };
    Case cases[] = {
        { "ab", false },
        { "abc", true },
        { "a.b_c", true },
        { "Ada_Lovelace.1815", true },
        { std::string(24, 'x'), true },
        { std::string(25, 'x'), false },
        { "müller", false },
        { "ada lovelace", false },
        { "ada-l", false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_valid_username(c.text), c.valid) << c.text;
}

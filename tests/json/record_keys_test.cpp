// The lookup of a record's keys out of order: every key finds its own
// field whatever the hint, and anything else finds none, also where the
// keys are alike enough that no perfect hash separates them.

#include "json/record_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

// Keys as a message's record has them: short, long, sharing prefixes.
constexpr std::array<std::string_view, 14> message_keys { "id", "ts", "sender_id", "sender_name", "sender_role", "message",
    "msg_type", "files", "reply_to", "reactions", "edited", "deleted", "task_list_id", "a_key_longer_than_sixteen_bytes" };

// Alike in length and in their first and last eight bytes: only their
// middles differ, which the hash does not look at.
constexpr std::array<std::string_view, 3> alike_keys { "abcdefgh_1_12345678", "abcdefgh_2_12345678", "abcdefgh_3_12345678" };

template<auto const& Keys>
void expect_each_key_finds_itself()
{
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        for (std::size_t hint = 0; hint <= Keys.size(); ++hint) {
            // A copy, so that no comparison can lean on the same address.
            std::string key(Keys[i]);
            EXPECT_EQ(json::detail::find_in_keys<Keys>(key, hint), i) << key << " with hint " << hint;
        }
    }
}

}

TEST(RecordKeys, EveryKeyFindsItsFieldWhateverTheHint)
{
    static_assert(json::detail::key_hashing_for<message_keys>.found);
    static_assert(!json::detail::key_hashing_for<alike_keys>.found);
    expect_each_key_finds_itself<message_keys>();
    expect_each_key_finds_itself<alike_keys>();
}

TEST(RecordKeys, OtherKeysFindNoField)
{
    for (std::string_view key : { "", "i", "idx", "Id", "sender", "sender_i", "sender_idx", "message ", "task_list_iD",
             "a_key_longer_than_sixteen_bytez", "a_key_longer_than_sixteen_bytes_", "type", "\xff\xfe" }) {
        EXPECT_EQ(json::detail::find_in_keys<message_keys>(key, 0), message_keys.size()) << key;
        EXPECT_EQ(json::detail::find_in_keys<message_keys>(key, 5), message_keys.size()) << key;
    }
    for (std::string_view key : { "abcdefgh_4_12345678", "abcdefgh__12345678", "abcdefgh_1_1234567" })
        EXPECT_EQ(json::detail::find_in_keys<alike_keys>(key, 0), alike_keys.size()) << key;
}

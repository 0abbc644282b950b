/*
 * Checks the small records that wrap the service's replies, in three ways. Field tables go through
 * `check_record`, which derives the cases for each record and runs them on the read paths it has.
 * Hand-written bodies then cover what the tables leave out: exact positions, failures inside
 * nested records and bodies that are not JSON. Fixture files last show that whole replies read
 * into the expected values. The tests share no state and can run in any order.
 */
#include "record_check.h"
#include "records/reply.h"

#include <gtest/gtest.h>

namespace records {
namespace {

using testing::FieldRow;
using testing::Presence;
using testing::Type;

// The first argument is the name used in error texts, which need not be the C++ type's:
// `IceServersAnswer` and `ErrorAnswer` both report as `struct Answer`. A changed name here changes
// the expected messages.
TEST(ReplyWrappers, FieldTables)
{
    // `id` is the one required field in this test, so `{}` must fail for `Created`, while the
    // other records must read `{}` as their default value.
    testing::check_record("Created", { { "id", Type::I32, Presence::Required, "77" } }, Created { .id = 77 });
    testing::check_record("Outcome", { { "status", Type::Text, Presence::Default, R"("accepted")" } }, Outcome { .status = "accepted" });
    testing::check_record("Set", { { "username", Type::Text, Presence::Default, R"("ilse")" } }, Set { .username = "ilse" });
    testing::check_record("Answer",
        { { "ice_servers", Type::List, Presence::Default, R"([{"urls":["stun:s"]}])" } },
        IceServersAnswer { .ice_servers = { IceServer { .urls = { "stun:s" } } } });
    // The two presences differ on null: `reason` takes it, but `available` may only be left out,
    // and null fails with "expected a boolean".
    testing::check_record("Avail",
        {
            { "available", Type::Bool, Presence::Default, "true" },
            { "reason", Type::Text, Presence::Optional, R"("taken")" },
        },
        Avail { .available = true, .reason = "taken" });
    testing::check_record("Summary",
        {
            { "total", Type::U32, Presence::Default, "9" },
            { "rooms", Type::List, Presence::Default, "[12,13]" },
            { "dms", Type::List, Presence::Default, R"(["db-7"])" },
        },
        Summary { .total = 9, .rooms = { 12, 13 }, .dms = { "db-7" } });
    testing::check_record("InviteResult",
        {
            { "emailed", Type::Bool, Presence::Default, "true" },
            { "joined", Type::Bool, Presence::Default, "true" },
        },
        InviteResult { .emailed = true, .joined = true });
    testing::check_record("Answer", { { "error", Type::Text, Presence::Optional, R"("Unknown address")" } },
        ErrorAnswer { .error = "Unknown address" });
}

TEST(ReplyWrappers, PageTables)
{
    testing::check_record("Page",
        {
            { "messages", Type::List, Presence::Default, R"([{"sender_id":"a","sender_name":"A","message":"m"}])" },
            { "has_more", Type::Bool, Presence::Default, "true" },
        },
        RoomPage { .messages = { ChatEntry { .sender_id = "a", .sender_name = "A", .message = "m" } }, .has_more = true });
    // The nested message is given in its array form, so this also pins the order of the fields in
    // `PmEntry`: the first five places are `id`, `ts`, `sender_id`, `recipient_id` and
    // `sender_name`, and the seventh is `message`.
    testing::check_record("Page",
        {
            { "messages", Type::List, Presence::Default, R"([["1","t","a","b","A","","m"]])" },
            { "has_more", Type::Bool, Presence::Default, "true" },
        },
        PmPage { .messages = { PmEntry { .id = "1", .ts = "t", .sender_id = "a", .recipient_id = "b", .sender_name = "A", .message = "m" } },
            .has_more = true });
}

TEST(ReplyWrappers, FlagsAndShortForms)
{
    auto invite = InviteResult::from_json_text(R"({"joined":true})");
    ASSERT_TRUE(invite);
    EXPECT_EQ(*invite, (InviteResult { .emailed = false, .joined = true }));

    // An array may stop early as long as no required field is cut off. `[true]` leaves out only
    // the optional `reason` and reads; `[]` cuts off the required `id` of `Created`, and the
    // length in the message is that field's index, 0.
    auto avail = Avail::from_json_text("[true]");
    ASSERT_TRUE(avail);
    EXPECT_EQ(*avail, (Avail { .available = true }));

    auto created = Created::from_json_text("[]");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().message, "invalid length 0, expected struct Created with 1 element at line 1 column 2");
}

TEST(ReplyWrappers, NestedFailuresFailTheWrapper)
{
    struct Case {
        std::string_view body;
        std::string_view error;
    };
    // Null is refused for the list although its key may be left out. In the second body the first
    // server is complete, yet the one without `urls` fails the whole answer, so no partial list
    // comes back.
    Case const ice_cases[] = {
        { R"({"ice_servers":null})", "invalid type: null, expected a sequence" },
        { R"({"ice_servers":[{"urls":["stun:s"]},{"username":"u"}]})", "missing field `urls`" },
    };
    for (Case const& c : ice_cases) {
        auto answer = IceServersAnswer::from_json_text(c.body);
        ASSERT_FALSE(answer) << c.body;
        EXPECT_EQ(testing::text_outcome(answer.error()).error, c.error) << c.body;
    }
    // The wording names the element's type, `i32`, not the list's, because the failure is met
    // inside the list.
    auto summary = Summary::from_json_text(R"({"rooms":[12,"13"]})");
    ASSERT_FALSE(summary);
    EXPECT_EQ(testing::text_outcome(summary.error()).error, "invalid type: string \"13\", expected i32");

    auto page = RoomPage::from_json_text(R"({"messages":[{"sender_id":"a","sender_name":"A"}],"has_more":true})");
    ASSERT_FALSE(page);
    EXPECT_EQ(testing::text_outcome(page.error()).error, "missing field `message`");
}

TEST(ReplyWrappers, UnreadSummaryFromTheService)
{
    auto summary = Summary::from_json_text(testing::fixture("unread_summary.json"));
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ(*summary, (Summary { .total = 9, .rooms = { 12, 13 }, .dms = { "db-7", "guest-ana" } }));
}

TEST(ReplyWrappers, IceServersFromTheService)
{
    auto answer = IceServersAnswer::from_json_text(testing::fixture("ice_servers.json"));
    ASSERT_TRUE(answer) << answer.error().message;
    // The size must be asserted, not just expected, because the lines below index elements 0 and
    // 1.
    ASSERT_EQ(answer->ice_servers.size(), 2u);
    EXPECT_EQ(answer->ice_servers[0], (IceServer { .urls = { "stun:stun.example.org:3478" } }));
    EXPECT_EQ(answer->ice_servers[1].urls.size(), 2u);
    EXPECT_EQ(answer->ice_servers[1].username, "1709400000:db-42");
    EXPECT_EQ(answer->ice_servers[1].credential, "fixture-turn-credential");
}

// A failed request's body may be anything, often not JSON at all.
TEST(ReplyWrappers, ErrorAnswerOfAFailedRequest)
{
    struct Case {
        std::string_view body;
        std::optional<std::string_view> error; // the read message
        std::string_view failure; // empty: reads
    };
    // `error` is compared only when the body reads, so its `nullopt` in the failing rows has no
    // effect. In the second row it matters: a body without the key reads, and the field stays
    // empty. The wrong type is reported at the last digit of `404`, column 12.
    Case const cases[] = {
        { R"({"error":"No account with that address","code":404})", "No account with that address", "" },
        { R"({"detail":"gone"})", std::nullopt, "" },
        { R"({"error":404})", std::nullopt, "invalid type: integer `404`, expected a string at line 1 column 12" },
        { "<html><body>Bad gateway</body></html>", std::nullopt, "expected value at line 1 column 1" },
        { "", std::nullopt, "EOF while parsing a value at line 1 column 0" },
    };
    for (Case const& c : cases) {
        auto answer = ErrorAnswer::from_json_text(c.body);
        if (c.failure.empty()) {
            ASSERT_TRUE(answer) << c.body;
            EXPECT_EQ(answer->error, c.error) << c.body;
        } else {
            ASSERT_FALSE(answer) << c.body;
            EXPECT_EQ(answer.error().message, c.failure) << c.body;
        }
    }
}

}
}

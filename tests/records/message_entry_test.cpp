/*
 * Reads room messages (ChatEntry) and private messages (PmEntry) from JSON and pins which inputs
 * are accepted, what they turn into and the exact error otherwise. Field tables pair each key with
 * a sample and go to check_record along with a fully filled record. The later tests cover what a
 * table leaves open: flags that could be swapped, short arrays, null, number ranges and the key
 * named first when several are missing. The last ones read whole pages and lists from fixtures,
 * where a faulty entry must fail the page.
 */
#include "record_check.h"
#include "records/list.h"
#include "records/message_entry.h"
#include "records/reply.h"

#include "json/field_readers.h"

#include <gtest/gtest.h>

namespace records {
namespace {

using testing::FieldRow;
using testing::Presence;
using testing::Type;

// A bare object, so the field tables wrap it in brackets to get the list that `files` expects. The
// reaction sample below is already a list and the reply sample is used as it stands.
constexpr std::string_view file_sample = R"({"id":881,"filename":"a.pdf","mime":"application/pdf","size":48213,"width":2,"height":3})";
constexpr std::string_view reply_sample = R"({"id":"m-1","sender_name":"Ilse","excerpt":"Morning"})";
constexpr std::string_view reaction_sample = R"([{"emoji":"+1","user_ids":["db-7","db-42"]}])";

// This and the two functions below give the record form of the JSON samples above. check_record
// receives the JSON through the rows and these through `full`, so a sample and its function have
// to change together, value for value.
FileRef sample_file() { return { .id = 881, .filename = "a.pdf", .mime = "application/pdf", .size = 48213, .width = 2, .height = 3 }; }
ReplyRef sample_reply() { return { .id = "m-1", .sender_name = "Ilse", .excerpt = "Morning" }; }
Reaction sample_reaction() { return { .emoji = "+1", .user_ids = { "db-7", "db-42" } }; }

TEST(ChatEntry, FieldTable)
{
    std::string files = "[" + std::string(file_sample) + "]";
    // The rows stand in the order of the array form, which the short-array test relies on as well:
    // `message` is the sixth row and has index 5 there. Default means a missing key leaves the
    // member's default value, while Optional members stay empty and also accept null. The fifth
    // column names the record type of a nested object.
    std::vector<FieldRow> rows {
        { "id", Type::Text, Presence::Default, R"("m-2")" },
        { "ts", Type::Text, Presence::Default, R"("2024-03-02T09:15:04Z")" },
        { "sender_id", Type::Text, Presence::Required, R"("db-42")" },
        { "sender_name", Type::Text, Presence::Required, R"("Ilse Varga")" },
        { "sender_role", Type::Text, Presence::Default, R"("admin")" },
        { "message", Type::Text, Presence::Required, R"("Prep tasks")" },
        { "msg_type", Type::Text, Presence::Default, R"("tasks")" },
        { "files", Type::List, Presence::Default, files },
        { "reply_to", Type::Record, Presence::Optional, reply_sample, "ReplyRef" },
        { "reactions", Type::List, Presence::Default, reaction_sample },
        { "edited", Type::Bool, Presence::Default, "true" },
        { "deleted", Type::Bool, Presence::Default, "true" },
        { "task_list_id", Type::I32, Presence::Optional, "57" },
    };
    // Designated initializers must follow declaration order, so this list also shows that
    // `reply_to` is declared before `reactions` here. PmEntry has them the other way round, and
    // copying one block into the other test would not compile.
    ChatEntry full {
        .id = "m-2",
        .ts = "2024-03-02T09:15:04Z",
        .sender_id = "db-42",
        .sender_name = "Ilse Varga",
        .sender_role = "admin",
        .message = "Prep tasks",
        .msg_type = "tasks",
        .files = { sample_file() },
        .reply_to = sample_reply(),
        .reactions = { sample_reaction() },
        .edited = true,
        .deleted = true,
        .task_list_id = 57,
    };
    testing::check_record("ChatEntry", rows, full);
}

TEST(PmEntry, FieldTable)
{
    std::string files = "[" + std::string(file_sample) + "]";
    // Unlike in a room message, `id` and `ts` are required here, and `recipient_id` sits at index
    // 3. That moves `message` from index 5 to index 6. There is no `task_list_id`, yet the total
    // is again 13 fields.
    std::vector<FieldRow> rows {
        { "id", Type::Text, Presence::Required, R"("pm-78")" },
        { "ts", Type::Text, Presence::Required, R"("2024-03-01T18:05:30Z")" },
        { "sender_id", Type::Text, Presence::Required, R"("db-7")" },
        { "recipient_id", Type::Text, Presence::Required, R"("db-42")" },
        { "sender_name", Type::Text, Presence::Required, R"("Tomas")" },
        { "sender_role", Type::Text, Presence::Default, R"("user")" },
        { "message", Type::Text, Presence::Required, R"("missed call")" },
        { "msg_type", Type::Text, Presence::Default, R"("call")" },
        { "files", Type::List, Presence::Default, files },
        { "reactions", Type::List, Presence::Default, reaction_sample },
        { "reply_to", Type::Record, Presence::Optional, reply_sample, "ReplyRef" },
        { "edited", Type::Bool, Presence::Default, "true" },
        { "deleted", Type::Bool, Presence::Default, "true" },
    };
    PmEntry full {
        .id = "pm-78",
        .ts = "2024-03-01T18:05:30Z",
        .sender_id = "db-7",
        .recipient_id = "db-42",
        .sender_name = "Tomas",
        .sender_role = "user",
        .message = "missed call",
        .msg_type = "call",
        .files = { sample_file() },
        .reactions = { sample_reaction() },
        .reply_to = sample_reply(),
        .edited = true,
        .deleted = true,
    };
    testing::check_record("PmEntry", rows, full);
}

// The samples above set both flags, which cannot tell the two apart.
TEST(MessageEntries, EachFlagSetsItsOwnMember)
{
    for (ChatEntry const& entry : testing::read_on_every_path<ChatEntry>(R"({"sender_id":"a","sender_name":"A","message":"m","edited":true})"))
        EXPECT_TRUE(entry.edited && !entry.deleted);
    for (ChatEntry const& entry : testing::read_on_every_path<ChatEntry>(R"({"sender_id":"a","sender_name":"A","message":"m","deleted":true})"))
        EXPECT_TRUE(!entry.edited && entry.deleted);
    // In the array form a flag is known by its position alone: index 10 is the null reply, index
    // 11 is `edited` and index 12 is `deleted`. This array stops after index 11, so `deleted`
    // takes its default. The next one has to write out `edited` as false to reach index 12.
    for (PmEntry const& entry : testing::read_on_every_path<PmEntry>(R"(["1","t","a","b","A","","m","",[],[],null,true])"))
        EXPECT_TRUE(entry.edited && !entry.deleted);
    for (PmEntry const& entry : testing::read_on_every_path<PmEntry>(R"(["1","t","a","b","A","","m","",[],[],null,false,true])"))
        EXPECT_TRUE(!entry.edited && entry.deleted);
}

TEST(ChatEntry, OnlyRequiredKeysGiveEveryDefault)
{
    // Comparing the whole record checks the members not named here too: they must equal their
    // defaults. The parentheses around the braced value are needed because the preprocessor would
    // otherwise split the macro arguments at its commas.
    for (ChatEntry const& entry : testing::read_on_every_path<ChatEntry>(R"({"sender_id":"db-1","sender_name":"A","message":"m"})"))
        EXPECT_EQ(entry, (ChatEntry { .sender_id = "db-1", .sender_name = "A", .message = "m" }));
}

// The same object is a valid room message but not a valid private message:
// a private message needs its id, and a room message skips the receiver.
TEST(MessageEntries, DifferInWhatTheyRequire)
{
    std::string object = R"({"ts":"now","sender_id":"db-1","recipient_id":"db-2","sender_name":"A","message":"m"})";
    testing::expect_outcome<PmEntry>(object, testing::failure("missing field `id`"));
    for (ChatEntry const& entry : testing::read_on_every_path<ChatEntry>(object)) {
        EXPECT_EQ(entry.id, "");
        EXPECT_EQ(entry.ts, "now") << "a time that is not a date still reads";
    }
}

TEST(MessageEntries, FirstMissingRequiredKeyIsNamed)
{
    // Both `sender_id` and `message` are missing. The error names the one that comes first in the
    // record's field order. In the next case `recipient_id` wins over `sender_name` for the same
    // reason.
    testing::expect_outcome<ChatEntry>(R"({"sender_name":"A"})", testing::failure("missing field `sender_id`"));
    testing::expect_outcome<PmEntry>(R"({"id":"1","ts":"t","sender_id":"a","message":"m"})",
        testing::failure("missing field `recipient_id`"));
    // Keys are matched by exact case. `Message` counts as an unknown key and is skipped, so the
    // error is about the missing `message` and not about the key that was found.
    testing::expect_outcome<ChatEntry>(R"({"sender_id":"a","sender_name":"A","Message":"m"})",
        testing::failure("missing field `message`"));
}

TEST(MessageEntries, ShortArrayFormsNameTheMissingPosition)
{
    struct Case {
        std::string_view json;
        std::string_view error; // empty: reads
    };
    // The number in the error is the index of the first required field the array does not reach,
    // not the array's length. With four elements, index 4 is `sender_role`, which has a default
    // and is passed over, so index 5, `message`, is reported. An empty array passes over `id` and
    // `ts` and fails at index 2, `sender_id`.
    Case const chat_cases[] = {
        { R"(["1","t","db-1","A","","m"])", "" },
        { R"(["1","t","db-1","A","user"])", "invalid length 5, expected struct ChatEntry with 13 elements" },
        { R"(["1","t","db-1","A"])", "invalid length 5, expected struct ChatEntry with 13 elements" },
        { R"(["1","t","db-1"])", "invalid length 3, expected struct ChatEntry with 13 elements" },
        { R"(["1"])", "invalid length 2, expected struct ChatEntry with 13 elements" },
        { R"([])", "invalid length 2, expected struct ChatEntry with 13 elements" },
    };
    for (Case const& c : chat_cases)
        testing::expect_outcome<ChatEntry>(std::string(c.json), c.error.empty() ? testing::success() : testing::failure(std::string(c.error)));

    // Here `id` is required, so an empty array fails at index 0 at once. With five elements the
    // role at index 5 is passed over and `message` at index 6 is named, the same number as for six
    // elements.
    Case const pm_cases[] = {
        { R"(["1","t","a","b","A","","m"])", "" },
        { R"(["1","t","a","b","A",""])", "invalid length 6, expected struct PmEntry with 13 elements" },
        { R"(["1","t","a","b","A"])", "invalid length 6, expected struct PmEntry with 13 elements" },
        { R"([])", "invalid length 0, expected struct PmEntry with 13 elements" },
    };
    for (Case const& c : pm_cases)
        testing::expect_outcome<PmEntry>(std::string(c.json), c.error.empty() ? testing::success() : testing::failure(std::string(c.error)));
}

// The array forms end at different fields because the two records order
// their last fields differently.
TEST(MessageEntries, ArrayFormsStoppingBeforeTheReplyRead)
{
    for (ChatEntry const& entry : testing::read_on_every_path<ChatEntry>(R"(["1","t","db-1","A","","m","",[],null])")) {
        EXPECT_FALSE(entry.reply_to);
        EXPECT_TRUE(entry.reactions.empty());
        EXPECT_FALSE(entry.task_list_id);
    }
    // The reaction has no `user_ids` and still reads, so that key may be left out inside a nested
    // record as well.
    for (PmEntry const& entry : testing::read_on_every_path<PmEntry>(R"(["1","t","a","b","A","","m","",[],[{"emoji":"x"}]])")) {
        EXPECT_FALSE(entry.reply_to);
        ASSERT_EQ(entry.reactions.size(), 1u);
        EXPECT_EQ(entry.reactions[0].emoji, "x");
    }
}

TEST(MessageEntries, NullOnlyForOptionalFields)
{
    std::string const base = R"("sender_id":"a","sender_name":"A","message":"m")";
    struct Case {
        std::string_view member;
        std::string_view error; // empty: reads
    };
    // A default stands in for a missing key, not for null: `files`, `reactions`, `msg_type` and
    // `ts` may be absent but reject null. An i32 must be written as an integer, so 3.0 fails
    // although its value is whole. 2147483648 is one above the largest i32 and gives an invalid
    // value rather than an invalid type.
    Case const cases[] = {
        { R"("reply_to":null)", "" },
        { R"("task_list_id":null)", "" },
        { R"("task_list_id":-5)", "" },
        { R"("files":null)", "invalid type: null, expected a sequence" },
        { R"("reactions":null)", "invalid type: null, expected a sequence" },
        { R"("msg_type":null)", "invalid type: null, expected a string" },
        { R"("ts":null)", "invalid type: null, expected a string" },
        { R"("task_list_id":3.0)", "invalid type: floating point `3.0`, expected i32" },
        { R"("task_list_id":2147483648)", "invalid value: integer `2147483648`, expected i32" },
    };
    for (Case const& c : cases) {
        std::string object = "{" + base + "," + std::string(c.member) + "}";
        testing::expect_outcome<ChatEntry>(object, c.error.empty() ? testing::success() : testing::failure(std::string(c.error)));
    }
    // The loop above checks that -5 is accepted but never sees the number it was read as, so the
    // entry is read again to compare the value.
    auto entries = testing::read_on_every_path<ChatEntry>("{" + base + R"(,"task_list_id":-5})");
    for (ChatEntry const& entry : entries)
        EXPECT_EQ(entry.task_list_id, -5);
}

TEST(MessageEntries, RoomHistoryPageFromTheService)
{
    auto page = RoomPage::from_json_text(testing::fixture("room_history_page.json"));
    // An ASSERT leaves the test when it fails. These checks must come before the accesses below,
    // which would otherwise use a page that holds no value or index past the end of `messages`.
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_TRUE(page->has_more);
    ASSERT_EQ(page->messages.size(), 4u);

    ChatEntry const& first = page->messages[0];
    EXPECT_EQ(first.sender_role, "admin");
    ASSERT_EQ(first.files.size(), 2u);
    EXPECT_EQ(first.files[0].width, std::nullopt);
    EXPECT_EQ(first.files[1].size, 5368709120) << "sizes beyond 32 bits are kept";
    EXPECT_EQ(first.files[1].width, 1600);
    ASSERT_EQ(first.reactions.size(), 1u);
    EXPECT_EQ(first.reactions[0].emoji, "\xF0\x9F\x91\x8D") << "surrogate pair escapes are resolved";
    EXPECT_EQ(first.reactions[0].user_ids, (std::vector<std::string> { "db-7", "db-42", "guest-ana" }));
    EXPECT_TRUE(first.edited);
    EXPECT_FALSE(first.reply_to);

    ASSERT_TRUE(page->messages[1].reply_to);
    EXPECT_EQ(page->messages[1].reply_to->id, "m-1001");
    EXPECT_EQ(page->messages[1].sender_role, "");

    EXPECT_EQ(page->messages[2].msg_type, "tasks");
    EXPECT_EQ(page->messages[2].task_list_id, 57);
    EXPECT_TRUE(page->messages[3].deleted);
}

TEST(MessageEntries, PrivateHistoryPageFromTheService)
{
    auto page = PmPage::from_json_text(testing::fixture("pm_history_page.json"));
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_FALSE(page->has_more);
    ASSERT_EQ(page->messages.size(), 2u);
    EXPECT_EQ(page->messages[0].msg_type, "call");
    EXPECT_EQ(page->messages[0].message, "Call \xC2\xB7 4 min 12 s");
    PmEntry const& second = page->messages[1];
    EXPECT_EQ(second.recipient_id, "db-42");
    ASSERT_EQ(second.files.size(), 1u);
    EXPECT_FALSE(second.files[0].width);
    ASSERT_EQ(second.reactions.size(), 1u);
    EXPECT_TRUE(second.reactions[0].user_ids.empty());
    ASSERT_TRUE(second.reply_to);
    EXPECT_EQ(second.reply_to->excerpt, "Call");
}

// One faulty entry fails the whole page, and the error is the entry's own.
TEST(MessageEntries, OneBadEntryFailsThePage)
{
    std::string body = testing::fixture("room_history_page.json");
    std::string const good = R"("message": "Booked the small hall.")";
    std::size_t at = body.find(good);
    // The search text must match the fixture down to its spacing. Without this check a reworded
    // fixture would pass npos to replace(), which throws. The position stays valid for both copies
    // because `body` itself is not changed.
    ASSERT_NE(at, std::string::npos);

    std::string renamed = body;
    renamed.replace(at, good.size(), R"("Message": "Booked the small hall.")");
    auto page = RoomPage::from_json_text(renamed);
    ASSERT_FALSE(page);
    // The expected text has no line and column, so the test does not depend on where in the
    // fixture the entry stands.
    EXPECT_EQ(testing::text_outcome(page.error()).error, "missing field `message`");

    std::string retyped = body;
    retyped.replace(at, good.size(), R"("message": 17)");
    page = RoomPage::from_json_text(retyped);
    ASSERT_FALSE(page);
    EXPECT_EQ(testing::text_outcome(page.error()).error, "invalid type: integer `17`, expected a string");
}

TEST(MessageEntries, PinnedMessagesListMixesBothForms)
{
    std::string body = testing::fixture("pins.json");
    auto pins = list_from_json_text<ChatEntry>(body);
    ASSERT_TRUE(pins) << pins.error().message;
    ASSERT_EQ(pins->size(), 2u);
    EXPECT_EQ((*pins)[0].message, "House rules: be kind.");
    EXPECT_EQ((*pins)[1].sender_id, "guest-ana");
    EXPECT_EQ((*pins)[1].message, "Thanks!");

    // The value path reads the same entries from the same text.
    auto value = json::parse(body);
    ASSERT_TRUE(value);
    // The elements are moved out of the parsed value, so `value` should not be read after this
    // line. The comparison with `pins` has to be the last step.
    auto from_value = json::read_vec<ChatEntry>(std::move(value->elements()));
    ASSERT_TRUE(from_value) << from_value.error().message;
    EXPECT_EQ(*from_value, *pins);
}

}
}

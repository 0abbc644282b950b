/*
 * Reads the records that describe users, contacts, members and conversations, and pins their
 * fields, defaults and errors. Each record has a field table that goes to check_record with a
 * filled record; the later tests read fixtures, either straight from text or through a parsed
 * value. Ids come in two kinds: some records carry an account number, others a text key such as
 * "db-42", and account_user_key turns the first into the second. Much of the rest guards small
 * differences between similar records, such as which one demands a username or an unread count.
 */
#include "record_check.h"
#include "records/conversation.h"
#include "records/list.h"
#include "records/people.h"

#include "json/field_readers.h"

#include <gtest/gtest.h>

namespace records {
namespace {

using testing::FieldRow;
using testing::Presence;
using testing::Type;

TEST(UserData, FieldTable)
{
    // `id` is a text key here, not a number. A missing `role` gives an empty string, whereas a
    // missing `photo_url`, `username` or `current_room_id` leaves the member without a value, so
    // callers can tell absent from empty for those three.
    std::vector<FieldRow> rows {
        { "id", Type::Text, Presence::Required, R"("db-42")" },
        { "name", Type::Text, Presence::Required, R"("Ilse Varga")" },
        { "role", Type::Text, Presence::Default, R"("admin")" },
        { "photo_url", Type::Text, Presence::Optional, R"("/uploads/avatars/42.png")" },
        { "username", Type::Text, Presence::Optional, R"("ilse")" },
        { "current_room_id", Type::I32, Presence::Optional, "12" },
    };
    testing::check_record("UserData", rows,
        UserData { .id = "db-42",
            .name = "Ilse Varga",
            .role = "admin",
            .photo_url = "/uploads/avatars/42.png",
            .username = "ilse",
            .current_room_id = 12 });
}

TEST(CallPeer, FieldTable)
{
    std::vector<FieldRow> rows {
        { "id", Type::Text, Presence::Required, R"("db-7")" },
        { "name", Type::Text, Presence::Required, R"("Tomas Brandl")" },
        { "photo_url", Type::Text, Presence::Optional, R"("/uploads/avatars/7.png")" },
    };
    testing::check_record("CallPeer", rows, CallPeer { .id = "db-7", .name = "Tomas Brandl", .photo_url = "/uploads/avatars/7.png" });
}

TEST(ContactPeer, FieldTable)
{
    // The id is a number here although CallPeer, a similar record, uses a text key. `username`
    // comes before `name`, which matters for the array form, where a field is known by its
    // position.
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "93" },
        { "username", Type::Text, Presence::Required, R"("mirela")" },
        { "name", Type::Text, Presence::Required, R"("Mirela Okafor")" },
        { "photo_url", Type::Text, Presence::Optional, R"("/uploads/avatars/93.png")" },
    };
    testing::check_record("ContactPeer", rows,
        ContactPeer { .id = 93, .username = "mirela", .name = "Mirela Okafor", .photo_url = "/uploads/avatars/93.png" });
}

TEST(ContactRow, FieldTable)
{
    // `id` and `user_id` are separate numbers, 15 and 7 in the samples, so a mix-up of the two
    // would show. `role` is optional here and has no default as it does in UserData. The required
    // `status` stands behind three optional fields, which is what the short-array test makes use
    // of.
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "15" },
        { "user_id", Type::I32, Presence::Required, "7" },
        { "username", Type::Text, Presence::Optional, R"("tomas")" },
        { "name", Type::Text, Presence::Required, R"("Tomas Brandl")" },
        { "photo_url", Type::Text, Presence::Optional, R"("/uploads/avatars/7.png")" },
        { "role", Type::Text, Presence::Optional, R"("user")" },
        { "nickname", Type::Text, Presence::Optional, R"("Tom")" },
        { "status", Type::Text, Presence::Required, R"("accepted")" },
        { "direction", Type::Text, Presence::Default, R"("outgoing")" },
        { "online", Type::Bool, Presence::Default, "true" },
    };
    testing::check_record("ContactRow", rows,
        ContactRow { .id = 15,
            .user_id = 7,
            .username = "tomas",
            .name = "Tomas Brandl",
            .photo_url = "/uploads/avatars/7.png",
            .role = "user",
            .nickname = "Tom",
            .status = "accepted",
            .direction = "outgoing",
            .online = true });
}

TEST(MemberInfo, FieldTable)
{
    // The two flags differ in kind: a missing `online` reads as false, while a missing
    // `can_message` stays without a value and so has a third state.
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "42" },
        { "name", Type::Text, Presence::Required, R"("Ilse Varga")" },
        { "role", Type::Text, Presence::Optional, R"("admin")" },
        { "photo_url", Type::Text, Presence::Optional, R"("/uploads/avatars/42.png")" },
        { "username", Type::Text, Presence::Optional, R"("ilse")" },
        { "online", Type::Bool, Presence::Default, "true" },
        { "can_message", Type::Bool, Presence::Optional, "true" },
    };
    testing::check_record("MemberInfo", rows,
        MemberInfo { .id = 42,
            .name = "Ilse Varga",
            .role = "admin",
            .photo_url = "/uploads/avatars/42.png",
            .username = "ilse",
            .online = true,
            .can_message = true });
}

TEST(UserSearchHit, FieldTable)
{
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "7" },
        { "name", Type::Text, Presence::Required, R"("Tomas Brandl")" },
        { "email", Type::Text, Presence::Optional, R"("tomas@example.org")" },
        { "photo_url", Type::Text, Presence::Optional, R"("/uploads/avatars/7.png")" },
        { "username", Type::Text, Presence::Optional, R"("tomas")" },
    };
    testing::check_record("UserSearchHit", rows,
        UserSearchHit { .id = 7, .name = "Tomas Brandl", .email = "tomas@example.org", .photo_url = "/uploads/avatars/7.png", .username = "tomas" });
}

TEST(UnreadPmItem, FieldTable)
{
    // `unread_count` is required here and has a default in ConversationSummary. It is unsigned, so
    // its range reaches 4294967295.
    std::vector<FieldRow> rows {
        { "sender_id", Type::Text, Presence::Required, R"("db-7")" },
        { "sender_name", Type::Text, Presence::Required, R"("Tomas Brandl")" },
        { "sender_role", Type::Text, Presence::Default, R"("user")" },
        { "unread_count", Type::U32, Presence::Required, "3" },
        { "last_message", Type::Text, Presence::Default, R"("See you there")" },
        { "last_ts", Type::Text, Presence::Default, R"("2024-03-02T10:01:00Z")" },
    };
    testing::check_record("UnreadPmItem", rows,
        UnreadPmItem { .sender_id = "db-7",
            .sender_name = "Tomas Brandl",
            .sender_role = "user",
            .unread_count = 3,
            .last_message = "See you there",
            .last_ts = "2024-03-02T10:01:00Z" });
}

TEST(ConversationSummary, FieldTable)
{
    // The same kind of data as in UnreadPmItem under other key names: `peer_id` and `peer_name`
    // instead of `sender_id` and `sender_name`. The count comes last here, behind the message and
    // its time.
    std::vector<FieldRow> rows {
        { "peer_id", Type::Text, Presence::Required, R"("db-7")" },
        { "peer_name", Type::Text, Presence::Required, R"("Tomas Brandl")" },
        { "peer_role", Type::Text, Presence::Default, R"("user")" },
        { "peer_photo", Type::Text, Presence::Optional, R"("/uploads/avatars/7.png")" },
        { "last_message", Type::Text, Presence::Default, R"("See you there")" },
        { "last_ts", Type::Text, Presence::Default, R"("2024-03-02T10:01:00Z")" },
        { "unread_count", Type::U32, Presence::Default, "3" },
    };
    testing::check_record("ConversationSummary", rows,
        ConversationSummary { .peer_id = "db-7",
            .peer_name = "Tomas Brandl",
            .peer_role = "user",
            .peer_photo = "/uploads/avatars/7.png",
            .last_message = "See you there",
            .last_ts = "2024-03-02T10:01:00Z",
            .unread_count = 3 });
}

// Optional fields before a required one are passed over by a short array,
// so the position named is the required field's, not the array's length.
TEST(People, ShortArraysNameTheRequiredPosition)
{
    struct Case {
        std::string_view json;
        std::string_view error;
    };
    // The first array has five elements and ends after `photo_url` at index 4. `role` and
    // `nickname` at 5 and 6 are optional and passed over, so `status` at index 7 is named. The
    // second has two elements, passes over `username` at index 2 and stops at `name`, index 3.
    Case const contact_cases[] = {
        { "[15,7,null,\"A\",null]", "invalid length 7, expected struct ContactRow with 10 elements" },
        { "[15,7]", "invalid length 3, expected struct ContactRow with 10 elements" },
    };
    for (Case const& c : contact_cases)
        testing::expect_outcome<ContactRow>(std::string(c.json), testing::failure(std::string(c.error)));
    // Two elements are given, the role at index 2 has a default, and the required `unread_count`
    // at index 3 is the one reported.
    testing::expect_outcome<UnreadPmItem>(R"(["db-7","Tomas"])",
        testing::failure("invalid length 3, expected struct UnreadPmItem with 6 elements"));

    // Reading from text adds the place to the message. Column 6 is the closing bracket of
    // "[15,7]", the point at which the array turns out to be too short.
    auto row = ContactRow::from_json_text("[15,7]");
    ASSERT_FALSE(row);
    EXPECT_EQ(row.error().message, "invalid length 3, expected struct ContactRow with 10 elements at line 1 column 6");
}

TEST(MemberInfo, EachFlagSetsItsOwnMember)
{
    // Each text sets one flag and leaves out the other, so a reader that stored a flag in the
    // wrong member would fail here. The field table sets both to true and could not show that.
    auto member = MemberInfo::from_json_text(R"({"id":1,"name":"A","online":true})");
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->online);
    EXPECT_EQ(member->can_message, std::nullopt);
    member = MemberInfo::from_json_text(R"({"id":1,"name":"A","can_message":false})");
    ASSERT_TRUE(member);
    EXPECT_FALSE(member->online);
    // Comparing with false demands that a value is present and that it is false; an empty optional
    // is not equal to false. EXPECT_FALSE on the optional would test for presence instead and fail
    // here.
    EXPECT_EQ(member->can_message, false);
}

TEST(People, ContactsFromTheService)
{
    auto contacts = list_from_json_text<ContactRow>(testing::fixture("contacts.json"));
    ASSERT_TRUE(contacts) << contacts.error().message;
    ASSERT_EQ(contacts->size(), 3u);
    EXPECT_EQ((*contacts)[0].nickname, "Tom");
    EXPECT_TRUE((*contacts)[0].online);
    // The whole row is compared, so the members left out here are checked too: no username,
    // picture, role or nickname, and `online` false.
    EXPECT_EQ((*contacts)[1],
        (ContactRow { .id = 16, .user_id = 93, .name = "Mirela Okafor", .status = "pending", .direction = "incoming" }));
    EXPECT_EQ((*contacts)[2].direction, "outgoing");

    // One bad row fails the whole list.
    std::string body = testing::fixture("contacts.json");
    // Both keys are part of the search text so that `status` can be taken out together with its
    // comma, which leaves valid JSON behind. The text has to match the fixture's spacing exactly,
    // and the check below stops the test if it does not.
    std::string const status = R"("status": "pending", "direction": "incoming")";
    std::size_t at = body.find(status);
    ASSERT_NE(at, std::string::npos);
    body.replace(at, status.size(), R"("direction": "incoming")");
    contacts = list_from_json_text<ContactRow>(body);
    ASSERT_FALSE(contacts);
    EXPECT_EQ(testing::text_outcome(contacts.error()).error, "missing field `status`");
}

TEST(People, MembersAndSearchHitsFromTheService)
{
    auto members = list_from_json_text<MemberInfo>(testing::fixture("members.json"));
    ASSERT_TRUE(members) << members.error().message;
    ASSERT_EQ(members->size(), 3u);
    EXPECT_EQ((*members)[0].can_message, true);
    EXPECT_EQ((*members)[1].can_message, std::nullopt);
    // With nothing but an id and a name, the role, picture, username and `can_message` must be
    // without a value and `online` must be false.
    EXPECT_EQ((*members)[2], (MemberInfo { .id = 93, .name = "Mirela Okafor" }));

    // A single user's profile is one member record.
    auto profile = MemberInfo::from_json_text(R"({"id":7,"name":"Tomas Brandl","username":"tomas","online":true})");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->username, "tomas");

    auto hits = list_from_json_text<UserSearchHit>(testing::fixture("user_search.json"));
    ASSERT_TRUE(hits) << hits.error().message;
    ASSERT_EQ(hits->size(), 3u);
    EXPECT_EQ((*hits)[0].email, "tomas@example.org");
    EXPECT_EQ((*hits)[1], (UserSearchHit { .id = 120, .name = "Jun Sato", .username = "jsato" }));
    EXPECT_EQ((*hits)[2], (UserSearchHit { .id = 93, .name = "Mirela Okafor", .username = "mirela" }));
}

TEST(People, SessionPayloadRecords)
{
    std::string users_text = testing::fixture("users.json");
    auto users_value = json::parse(users_text);
    ASSERT_TRUE(users_value);
    // These payloads are parsed first and then read from the value, a different way in than
    // list_from_json_text above. The parsed value is moved into the reader and not used again
    // afterwards.
    auto users = json::read_list_value<UserData>(std::move(*users_value));
    ASSERT_TRUE(users) << users.error().message;
    ASSERT_EQ(users->size(), 3u);
    EXPECT_EQ((*users)[0].current_room_id, 12);
    // This user has a key with another prefix than "db-", which is why the id has to stay text.
    // The role must be the empty string, not a missing value.
    EXPECT_EQ((*users)[1], (UserData { .id = "guest-ana", .name = "Ana" }));
    EXPECT_EQ((*users)[2], (UserData { .id = "db-7", .name = "Tomas Brandl", .role = "user", .username = "tomas" }));

    std::string peer_text = testing::fixture("call_peer.json");
    auto peer_value = json::parse(peer_text);
    ASSERT_TRUE(peer_value);
    auto caller = CallPeer::from_json_value(std::move(*peer_value));
    ASSERT_TRUE(caller);
    EXPECT_EQ(*caller, (CallPeer { .id = "db-7", .name = "Tomas Brandl", .photo_url = "/uploads/avatars/7.png" }));

    std::string contact_text = testing::fixture("contact_peer.json");
    auto contact_value = json::parse(contact_text);
    ASSERT_TRUE(contact_value);
    auto contact = ContactPeer::from_json_value(std::move(*contact_value));
    ASSERT_TRUE(contact);
    EXPECT_EQ(*contact, (ContactPeer { .id = 93, .username = "mirela", .name = "Mirela Okafor" }));

    // Unlike everywhere else, a contact peer must have a username.
    testing::expect_outcome<ContactPeer>(R"({"id":93,"name":"Mirela"})", testing::failure("missing field `username`"));
}

TEST(People, ConversationListsFromTheSession)
{
    std::string unread_text = testing::fixture("unread.json");
    auto unread_value = json::parse(unread_text);
    ASSERT_TRUE(unread_value);
    auto unread = json::read_list_value<UnreadPmItem>(std::move(*unread_value));
    ASSERT_TRUE(unread) << unread.error().message;
    ASSERT_EQ(unread->size(), 2u);
    EXPECT_EQ((*unread)[0].unread_count, 3u);
    // The largest unsigned 32-bit number, 2^32 - 1. It would not fit a signed 32-bit member, so
    // this guards the type of the count.
    EXPECT_EQ((*unread)[1].unread_count, 4294967295u);
    EXPECT_EQ((*unread)[1].last_message, "");

    std::string conversations_text = testing::fixture("conversations.json");
    auto conversations_value = json::parse(conversations_text);
    ASSERT_TRUE(conversations_value);
    auto conversations = json::read_list_value<ConversationSummary>(std::move(*conversations_value));
    ASSERT_TRUE(conversations) << conversations.error().message;
    ASSERT_EQ(conversations->size(), 2u);
    EXPECT_EQ((*conversations)[0].unread_count, 3u);
    // The picture under the wrong key is an unknown key: skipped.
    EXPECT_EQ((*conversations)[1], (ConversationSummary { .peer_id = "db-93", .peer_name = "Mirela Okafor" }));

    // A missing count is an error here and is not taken as zero, in contrast to
    // ConversationSummary, where the key may be left out.
    testing::expect_outcome<UnreadPmItem>(R"({"sender_id":"a","sender_name":"A"})", testing::failure("missing field `unread_count`"));
}

TEST(People, AccountUserKey)
{
    // The key is "db-" followed by the plain decimal number, without padding. Zero gets a key like
    // other numbers, and 2147483647, the largest i32, must come out with all its digits.
    EXPECT_EQ(account_user_key(42), "db-42");
    EXPECT_EQ(account_user_key(0), "db-0");
    EXPECT_EQ(account_user_key(2147483647), "db-2147483647");
}

}
}

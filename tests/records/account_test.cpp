/*
 * Checks how users, sign-in replies, rooms, ICE servers and the emoji catalogue are read from
 * JSON. The field tables give one raw JSON sample per key and pass them to check_record with the
 * struct that all samples together must produce. The other tests read fixtures and short inline
 * bodies to cover what a table can't: nested failures, whole lists, defaults, printing without
 * credentials and the bounds check on emoji groups. Where an error is compared through
 * text_outcome, the expected text has no line and column; a comparison with the message itself
 * includes them.
 */
#include "record_check.h"
#include "records/account.h"
#include "records/emoji.h"
#include "records/ice_server.h"
#include "records/list.h"
#include "records/room_info.h"

#include <gtest/gtest.h>

namespace records {
namespace {

using testing::FieldRow;
using testing::Presence;
using testing::Type;

TEST(UserInfo, FieldTable)
{
    // The samples are raw JSON, so texts carry their own quotes. The two booleans differ on
    // purpose of meaning: email_reminder falls back to a plain value when absent, while
    // has_password is optional and can also be unknown.
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "42" },
        { "name", Type::Text, Presence::Required, R"("Ilse Varga")" },
        { "role", Type::Text, Presence::Optional, R"("admin")" },
        { "photo_url", Type::Text, Presence::Optional, R"("/uploads/avatars/42.png")" },
        { "email", Type::Text, Presence::Optional, R"("ilse@example.org")" },
        { "username", Type::Text, Presence::Optional, R"("ilse")" },
        { "theme", Type::Text, Presence::Optional, R"("graphite")" },
        { "email_reminder", Type::Bool, Presence::Default, "true" },
        { "has_password", Type::Bool, Presence::Optional, "true" },
    };
    // Repeats the samples above member by member, so a changed sample has to be changed here as
    // well.
    testing::check_record("UserInfo", rows,
        UserInfo { .id = 42,
            .name = "Ilse Varga",
            .role = "admin",
            .photo_url = "/uploads/avatars/42.png",
            .email = "ilse@example.org",
            .username = "ilse",
            .theme = "graphite",
            .email_reminder = true,
            .has_password = true });
}

TEST(LoginResponse, FieldTable)
{
    // A row for a nested record also names the record's type. Its sample holds just the required
    // keys, so the rest of the expected user stays at its defaults.
    std::vector<FieldRow> rows {
        { "token", Type::Text, Presence::Required, R"("tok")" },
        { "user", Type::Record, Presence::Required, R"({"id":42,"name":"Ilse"})", "UserInfo" },
    };
    testing::check_record("LoginResponse", rows, LoginResponse { .token = "tok", .user = { .id = 42, .name = "Ilse" } });
}

TEST(RoomInfo, FieldTable)
{
    // The first three keys are required. Among the flags that follow, has_password is the one
    // marked Optional: a room without that key has no answer at all, which is not the same as
    // false. The same goes for owner_id.
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "12" },
        { "name", Type::Text, Presence::Required, R"("Meetup crew")" },
        { "is_private", Type::Bool, Presence::Required, "true" },
        { "max_capacity", Type::I32, Presence::Default, "50" },
        { "user_count", Type::I32, Presence::Default, "14" },
        { "is_member", Type::Bool, Presence::Default, "true" },
        { "unread", Type::Bool, Presence::Default, "true" },
        { "is_new", Type::Bool, Presence::Default, "true" },
        { "last_activity", Type::Text, Presence::Default, R"("2024-03-02T10:02:11Z")" },
        { "created_at", Type::Text, Presence::Default, R"("2023-06-10T08:00:00Z")" },
        { "owner_id", Type::I32, Presence::Optional, "42" },
        { "has_password", Type::Bool, Presence::Optional, "true" },
        { "is_owner", Type::Bool, Presence::Default, "true" },
        { "can_delete", Type::Bool, Presence::Default, "true" },
        { "can_manage", Type::Bool, Presence::Default, "true" },
    };
    testing::check_record("RoomInfo", rows,
        RoomInfo { .id = 12,
            .name = "Meetup crew",
            .is_private = true,
            .max_capacity = 50,
            .user_count = 14,
            .is_member = true,
            .unread = true,
            .is_new = true,
            .last_activity = "2024-03-02T10:02:11Z",
            .created_at = "2023-06-10T08:00:00Z",
            .owner_id = 42,
            .has_password = true,
            .is_owner = true,
            .can_delete = true,
            .can_manage = true });
}

// The field table above sets every flag at once; here each flag alone must
// land in its own member.
TEST(RoomInfo, EachFlagSetsItsOwnMember)
{
    // Pairs a JSON key with a pointer to the bool it must set, so that one loop can write the key
    // and check the member.
    struct Flag {
        std::string_view key;
        bool RoomInfo::*member;
    };
    // has_password can't be listed here, because it is an optional and does not fit a pointer to a
    // plain bool member. The loop checks it separately.
    Flag const flags[] = {
        { "is_private", &RoomInfo::is_private },
        { "is_member", &RoomInfo::is_member },
        { "unread", &RoomInfo::unread },
        { "is_new", &RoomInfo::is_new },
        { "is_owner", &RoomInfo::is_owner },
        { "can_delete", &RoomInfo::can_delete },
        { "can_manage", &RoomInfo::can_manage },
    };
    for (Flag const& flag : flags) {
        // Starts from the smallest valid room and adds one flag. For "unread" this gives
        // {"id":1,"name":"r","is_private":false,"unread":true}.
        std::string body = R"({"id":1,"name":"r","is_private":false,")" + std::string(flag.key) + "\":true}";
        // is_private is already part of the base text, so appending it would put the key in the
        // body twice. It gets a body of its own.
        if (flag.key == "is_private")
            body = R"({"id":1,"name":"r","is_private":true})";
        auto room = RoomInfo::from_json_text(body);
        ASSERT_TRUE(room) << body << ": " << room.error().message;
        // Looks at all flags and not just the one that was sent. A key stored in the wrong member
        // then fails twice: the right member is false and the wrong one is true.
        for (Flag const& other : flags)
            EXPECT_EQ((*room).*other.member, other.key == flag.key) << body << " sets " << other.key;
        EXPECT_EQ(room->has_password, std::nullopt);
    }
}

TEST(IceServer, FieldTable)
{
    // Only the urls are required; an entry without username and credential is still valid and
    // leaves both at their defaults.
    std::vector<FieldRow> rows {
        { "urls", Type::List, Presence::Required, R"(["turn:turn.example.org:3478"])" },
        { "username", Type::Text, Presence::Default, R"("1709400000:db-42")" },
        { "credential", Type::Text, Presence::Default, R"("secret")" },
    };
    testing::check_record("IceServer", rows,
        IceServer { .urls = { "turn:turn.example.org:3478" }, .username = "1709400000:db-42", .credential = "secret" });
}

TEST(EmojiEntry, FieldTable)
{
    std::vector<FieldRow> rows {
        { "k", Type::Text, Presence::Required, R"("thumbs_up")" },
        { "c", Type::Text, Presence::Required, R"("\ud83d\udc4d")" },
        { "n", Type::Text, Presence::Required, R"("thumbs up")" },
        { "w", Type::List, Presence::Default, R"(["+1","yes"])" },
        { "g", Type::U64, Presence::Required, "1" },
    };
    testing::check_record("EmojiEntry", rows,
        EmojiEntry { .k = "thumbs_up", .c = "\xF0\x9F\x91\x8D", .n = "thumbs up", .w = { "+1", "yes" }, .g = 1 });
}

TEST(EmojiData, FieldTable)
{
    // The nested entry is in array form, in the order k, c, n, w, g. Its empty word list and group
    // 0 equal the defaults, which is why the expected entry below leaves them out.
    std::vector<FieldRow> rows {
        { "groups", Type::List, Presence::Required, R"(["Smileys"])" },
        { "emoji", Type::List, Presence::Required, R"([["grinning","g","grinning face",[],0]])" },
    };
    testing::check_record("EmojiData", rows,
        EmojiData { .groups = { "Smileys" }, .emoji = { EmojiEntry { .k = "grinning", .c = "g", .n = "grinning face" } } });
}

TEST(LoginResponse, SignInReplyFromTheService)
{
    auto login = LoginResponse::from_json_text(testing::fixture("login.json"));
    // Ends the test on a failed read, before the result is dereferenced below, and prints the
    // reader's message.
    ASSERT_TRUE(login) << login.error().message;
    EXPECT_EQ(login->token, "eyJhbGciOiJIUzI1NiJ9.fixture-session-token.sig");
    EXPECT_EQ(login->user.theme, "graphite");
    EXPECT_EQ(login->user.has_password, true);
    EXPECT_FALSE(login->user.email_reminder);

    // The user may come in its array form; a nested failure fails the reply.
    login = LoginResponse::from_json_text(R"({"token":"t","user":[42,"Ilse"]})");
    ASSERT_TRUE(login) << login.error().message;
    EXPECT_EQ(login->user, (UserInfo { .id = 42, .name = "Ilse" }));
    login = LoginResponse::from_json_text(R"({"token":"t","user":{"id":42}})");
    ASSERT_FALSE(login);
    // The error comes from the inner user and reads just as it would for a user alone. Nothing in
    // it tells that the user was part of a sign-in reply.
    EXPECT_EQ(testing::text_outcome(login.error()).error, "missing field `name`");
    login = LoginResponse::from_json_text(R"({"user":{"id":42,"name":"Ilse"}})");
    ASSERT_FALSE(login);
    EXPECT_EQ(testing::text_outcome(login.error()).error, "missing field `token`");
}

TEST(UserInfo, AccountReplyFromTheService)
{
    auto user = UserInfo::from_json_text(testing::fixture("user_me.json"));
    ASSERT_TRUE(user) << user.error().message;
    // Compares the whole struct, so every member not named here must have come out of the fixture
    // at its default.
    EXPECT_EQ(*user, (UserInfo { .id = 120, .name = "Jun Sato", .role = "user", .email_reminder = true }));
}

// Neither printer may show a credential: test reports and debug prints go
// through them.
TEST(Secrets, PrintersReplaceThem)
{
    LoginResponse login { .token = "tok-7f3a", .user = { .id = 42, .name = "Ilse" } };
    std::string shown = ::testing::PrintToString(login);
    EXPECT_EQ(shown.find("tok-7f3a"), std::string::npos) << shown;
    // The id must still be there. Without this check a printer that shows nothing at all would
    // pass.
    EXPECT_NE(shown.find("42"), std::string::npos) << shown;

    IceServer server { .urls = { "turn:t.example.org" }, .username = "u1", .credential = "cred-91b" };
    shown = ::testing::PrintToString(server);
    EXPECT_EQ(shown.find("cred-91b"), std::string::npos) << shown;
    // As with the login, the harmless part has to stay visible, so that a report still tells which
    // server it is about.
    EXPECT_NE(shown.find("turn:t.example.org"), std::string::npos) << shown;
}

TEST(RoomInfo, RoomListFromTheService)
{
    auto rooms = list_from_json_text<RoomInfo>(testing::fixture("rooms.json"));
    ASSERT_TRUE(rooms) << rooms.error().message;
    ASSERT_EQ(rooms->size(), 3u);
    EXPECT_EQ((*rooms)[0].owner_id, 42);
    EXPECT_EQ((*rooms)[0].has_password, false);
    EXPECT_TRUE((*rooms)[0].can_manage);
    EXPECT_EQ((*rooms)[1].owner_id, std::nullopt);
    EXPECT_EQ((*rooms)[1].has_password, true);
    EXPECT_TRUE((*rooms)[1].is_new);
    // Only id and name differ from a default room, so this also checks that every flag, count and
    // time of the third room ends up at its default.
    EXPECT_EQ((*rooms)[2], (RoomInfo { .id = 14, .name = "Lobby" }));

    rooms = list_from_json_text<RoomInfo>("[]");
    ASSERT_TRUE(rooms);
    EXPECT_TRUE(rooms->empty());
    rooms = list_from_json_text<RoomInfo>(R"({"rooms":[]})");
    ASSERT_FALSE(rooms);
    // The list must be the outermost value; an object wrapped around it is refused. This compares
    // the full message with its position. The wrong type already shows at the opening brace, hence
    // column 0.
    EXPECT_EQ(rooms.error().message, "invalid type: map, expected a sequence at line 1 column 0");

    // One bad room fails the whole list.
    rooms = list_from_json_text<RoomInfo>(R"([{"id":1,"name":"a","is_private":false},{"id":2,"name":"b"}])");
    ASSERT_FALSE(rooms);
    EXPECT_EQ(testing::text_outcome(rooms.error()).error, "missing field `is_private`");
}

TEST(IceServer, TurnCredentialsFromTheService)
{
    auto server = IceServer::from_json_text(R"({"urls":[]})");
    ASSERT_TRUE(server);
    // An empty list satisfies the required key. Required means that the key is present, not that
    // it holds something.
    EXPECT_EQ(*server, IceServer {});
    EXPECT_EQ(testing::text_outcome(IceServer::from_json_text(R"({"username":"u"})").error()).error, "missing field `urls`");
}

TEST(EmojiData, CatalogueFromTheService)
{
    auto data = EmojiData::from_json_text(testing::fixture("emoji_data.json"));
    ASSERT_TRUE(data) << data.error().message;
    ASSERT_EQ(data->groups.size(), 3u);
    ASSERT_EQ(data->emoji.size(), 5u);
    EXPECT_EQ(data->emoji[2].w, std::vector<std::string> {}) << "no further words";
    // The entry's `w` is left out here, so it has to be empty in the result too.
    EXPECT_EQ(data->emoji[3], (EmojiEntry { .k = "cat", .c = "\xF0\x9F\x90\xB1", .n = "cat face", .g = 2 }));

    // One bad entry fails the whole catalogue.
    auto bad = EmojiData::from_json_text(R"({"groups":["a"],"emoji":[{"k":"x","c":"x","n":"x","g":0},{"k":"y","c":"y","n":"y","g":-1}]})");
    // The first entry is valid and the second has -1 for an unsigned field. The read gives an
    // error and not a catalogue with one entry.
    ASSERT_FALSE(bad);
    EXPECT_EQ(testing::text_outcome(bad.error()).error, "invalid value: integer `-1`, expected u64");
    // The array has three elements, yet the message says length 4. Index 3 is `w`, which may be
    // absent and takes its default; index 4 is `g`, which is required, and that is where reading
    // stops.
    testing::expect_outcome<EmojiEntry>(R"(["k","c","n"])", testing::failure("invalid length 4, expected struct EmojiEntry with 5 elements"));
}

// The catalogue does not promise that an entry's group index names one of
// its groups; the accessors check it.
TEST(EmojiData, GroupOfAnEntryIsBoundsChecked)
{
    auto data = EmojiData::from_json_text(testing::fixture("emoji_data.json"));
    ASSERT_TRUE(data);
    // For an entry of the fixture, the index and the name that the two accessors must give. Both
    // are nullopt when the group does not exist.
    struct Case {
        std::size_t entry;
        std::optional<std::size_t> index;
        std::optional<std::string_view> name;
    };
    Case const cases[] = {
        { 0, 0, "Smileys & Emotion" },
        { 1, 1, "People & Body" },
        { 3, 2, "Animals & Nature" },
        { 4, std::nullopt, std::nullopt }, // g is 9 with three groups
    };
    for (Case const& c : cases) {
        EXPECT_EQ(group_index(*data, data->emoji[c.entry]), c.index) << c.entry;
        EXPECT_EQ(group_name(*data, data->emoji[c.entry]), c.name) << c.entry;
    }

    // The largest index guards the comparison itself. A check written as g + 1 <= size would wrap
    // to 0 and accept it.
    EmojiEntry huge { .g = std::numeric_limits<std::uint64_t>::max() };
    EXPECT_EQ(group_index(*data, huge), std::nullopt);
    // A default entry has group 0, which is out of range as soon as there are no groups.
    EXPECT_EQ(group_name(EmojiData {}, EmojiEntry {}), std::nullopt) << "no groups at all";
}

}
}

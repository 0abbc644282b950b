/*
 * Checks how the app answers who somebody is, given a key such as "db-2" or a guest's name. The
 * records lie in several lists (contacts, room members, room users, conversations and the own
 * record), and the lookups for names, photos, profiles and cards each search them in an order of
 * their own. The tests fill these lists directly with conflicting entries, so that the result
 * shows which list won. The rows drawn for conversations and members are built on the same
 * lookups, and the last tests cover the filters of the admin tables.
 */
#include "helpers.h"

#include <gtest/gtest.h>

namespace app::testing {
namespace {

// The status decides whether the nickname counts, so both must be given; the name has a default
// because most tests do not look at it.
records::ContactRow contact(std::int32_t user_id, std::string status, std::optional<std::string> nickname,
    std::string name = "Contact")
{
    records::ContactRow row;
    row.user_id = user_id;
    row.status = std::move(status);
    row.nickname = std::move(nickname);
    row.name = std::move(name);
    return row;
}

records::ConversationSummary conversation(std::string key, std::string name, std::optional<std::string> photo = {})
{
    records::ConversationSummary c;
    c.peer_id = std::move(key);
    c.peer_name = std::move(name);
    c.peer_photo = std::move(photo);
    return c;
}

// The id is a bare number here, while the lookups take keys: member 3 answers for the key "db-3".
records::MemberInfo member(std::int32_t id, std::string name, std::optional<std::string> role = {},
    std::optional<std::string> photo = {}, bool online = false)
{
    records::MemberInfo m;
    m.id = id;
    m.name = std::move(name);
    m.role = std::move(role);
    m.photo_url = std::move(photo);
    m.online = online;
    return m;
}

records::UserData user(std::string key, std::string name, std::optional<std::string> photo = {}, std::string role = "")
{
    records::UserData u;
    u.id = std::move(key);
    u.name = std::move(name);
    u.photo_url = std::move(photo);
    u.role = std::move(role);
    return u;
}

TEST(ParseDbId, AccountKeysOnly)
{
    struct Case {
        char const* key;
        std::optional<std::int32_t> id;
    };
    // After the exact prefix "db-" the whole rest must be one signed 32-bit number. A sign of
    // either kind is accepted, so "db--7" gives -7, and both ends of the range are tried along
    // with the first value beyond the upper one. Blanks, trailing letters, an empty rest or a
    // prefix in capitals give no id. The lowest value is written as a subtraction because
    // 2147483648 does not fit an int before it is negated.
    Case const cases[] = {
        { "db-42", 42 },
        { "db-+7", 7 },
        { "db--7", -7 },
        { "db-2147483647", 2147483647 },
        { "db--2147483648", -2147483647 - 1 },
        { "db-2147483648", {} },
        { "db-", {} },
        { "db-4x", {} },
        { "db- 4", {} },
        { "DB-4", {} },
        { "Guest", {} },
    };
    for (auto const& c : cases)
        EXPECT_EQ(parse_db_id(c.key), c.id) << c.key;
}

TEST(DisplayName, NicknameOfAcceptedContactThenConversationThenKey)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    // The three contacts cover the rule for nicknames: the first is accepted and has one, the
    // second is only pending, and the third is accepted but has none and falls back to its
    // conversation's name.
    app.account.contacts
        = { contact(1, "accepted", "Nick"), contact(2, "pending", "Never"), contact(3, "accepted", {}) };
    app.account.conversations
        = { conversation("db-2", "Two"), conversation("db-3", "Three"), conversation("db-1", "One") };
    EXPECT_EQ(app.display_name_of("db-1"), "Nick");
    // A pending request's nickname is never shown.
    EXPECT_EQ(app.display_name_of("db-2"), "Two");
    EXPECT_EQ(app.display_name_of("db-3"), "Three");
    // With no contact and no conversation the key itself is shown, for accounts and guests alike.
    EXPECT_EQ(app.display_name_of("db-4"), "db-4");
    EXPECT_EQ(app.display_name_of("Guesty"), "Guesty");
}

TEST(PhotoUrl, OwnRecordFirstThenUsersConversationsMembers)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    app.account.my_key = "db-1";
    app.account.me = records::UserInfo {};
    // The entry for db-2 has no photo here. An entry without one does not end the search: db-2
    // goes on to its conversation, and db-3, whose conversation has none either, goes on to the
    // room members.
    app.account.room_users
        = { user("db-1", "Me", "room-photo"), user("db-2", "Two"), user("guest", "G", "guest-photo") };
    app.account.conversations = { conversation("db-2", "Two", "conv-photo"), conversation("db-3", "Three") };
    app.account.room_members = { member(3, "Three", {}, "member-photo"), member(4, "Four") };
    // The own key without a photo has none, whatever the room says.
    EXPECT_EQ(app.photo_url_of("db-1"), std::nullopt);
    EXPECT_EQ(app.photo_url_of("db-2"), std::optional<std::string>("conv-photo"));
    EXPECT_EQ(app.photo_url_of("db-3"), std::optional<std::string>("member-photo"));
    EXPECT_EQ(app.photo_url_of("db-4"), std::nullopt);
    EXPECT_EQ(app.photo_url_of("guest"), std::optional<std::string>("guest-photo"));
    // The own photo is looked up anew on each call, so a change of the record shows at once.
    app.account.me->photo_url = "me-photo";
    EXPECT_EQ(app.photo_url_of("db-1"), std::optional<std::string>("me-photo"));
}

TEST(Profile, MembersThenContactsThenUsersThenConversations)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    auto m = member(1, "Member", std::nullopt, "m.png");
    m.username = "mem";
    app.account.room_members = { m };
    auto c = contact(2, "pending", {}, "Contact");
    c.role = "admin";
    // Contact 1 is hidden behind the member with the same id: the member's profile is taken whole,
    // even though its role is missing. Contact 2 is merely pending and is used all the same,
    // unlike in the lookup of nicknames.
    app.account.contacts = { c, contact(1, "accepted", {}, "Shadowed") };
    app.account.room_users = { user("guest", "Guest", {}, "mod") };
    app.account.conversations = { conversation("Someone", "Peer", "p.png") };
    app.account.conversations[0].peer_role = "vip";

    // The missing role becomes an empty string, while a missing photo or user name stays unset.
    EXPECT_EQ(app.profile_of("db-1"), (Profile { "Member", "", "m.png", "mem" }));
    EXPECT_EQ(app.profile_of("db-2"), (Profile { "Contact", "admin", {}, {} }));
    EXPECT_EQ(app.profile_of("guest"), (Profile { "Guest", "mod", {}, {} }));
    EXPECT_EQ(app.profile_of("Someone"), (Profile { "Peer", "vip", "p.png", {} }));
    // A key found in no list gives an empty profile, not the key as its name.
    EXPECT_EQ(app.profile_of("nobody"), Profile {});

    EXPECT_EQ(app.room_user_info("guest"), std::make_pair(std::string("Guest"), std::string("mod")));
    EXPECT_EQ(app.room_user_info("db-1"), std::make_pair(std::string("Member"), std::string()));
    // This lookup does fall back to the key, with an empty role, so a caller has a name to show.
    EXPECT_EQ(app.room_user_info("db-9"), std::make_pair(std::string("db-9"), std::string()));
}

TEST(ProfileCard, OpensForAccountsAndAsksForOthersRecords)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    app.account.my_key = "db-1";
    records::UserInfo me;
    me.id = 1;
    me.name = "Me";
    me.username = "me";
    app.account.me = me;
    app.account.room_members = { member(2, "Known", "admin", "known.png") };
    // Two pickers are left open so that the test can see when opening a card closes them.
    app.conversation.reaction_picker_for = "m";
    app.account.emoji_picker_open = true;

    // A guest's key has no account number, so the call does nothing at all: there is no card, and
    // the open picker stays open.
    app.open_profile_card("Guest", {}, "Guest", {}, "");
    EXPECT_FALSE(app.account.profile_card.has_value());
    EXPECT_TRUE(app.account.emoji_picker_open);

    // The own card is filled from the own record, so the name passed in is not used. Whether a
    // message can be sent is known at once, and no record is requested.
    app.open_profile_card("db-1", Rect { 1, 2, 3, 4 }, "ignored", {}, "");
    ASSERT_TRUE(app.account.profile_card.has_value());
    EXPECT_EQ(app.account.profile_card->name, "Me");
    EXPECT_EQ(app.account.profile_card->username, std::optional<std::string>("me"));
    EXPECT_EQ(app.account.profile_card->can_message, std::optional<bool>(true));
    EXPECT_EQ(app.account.profile_card->anchor, (Rect { 1, 2, 3, 4 }));
    EXPECT_FALSE(app.conversation.reaction_picker_for.has_value());
    EXPECT_FALSE(app.account.emoji_picker_open);
    EXPECT_TRUE(headless.net().requests<net::rest::LoadUser>().empty());

    // An empty name, photo and role are filled in from the member list. Whether the person can be
    // messaged has no value yet, because nothing in the lists tells it.
    app.open_profile_card("db-2", {}, "", {}, "");
    EXPECT_EQ(app.account.profile_card->name, "Known");
    EXPECT_EQ(app.account.profile_card->role, "admin");
    EXPECT_EQ(app.account.profile_card->photo_url, std::optional<std::string>("known.png"));
    EXPECT_FALSE(app.account.profile_card->can_message.has_value());
    // What the caller knows wins over the App's lists.
    app.open_profile_card("db-2", {}, "Shown", std::string("given.png"), "mod");
    EXPECT_EQ(app.account.profile_card->name, "Shown");
    EXPECT_EQ(app.account.profile_card->role, "mod");
    EXPECT_EQ(app.account.profile_card->photo_url, std::optional<std::string>("given.png"));
    // Both openings of db-2 asked for its record, the second one too, and the own card asked for
    // none.
    auto asked = headless.net().requests<net::rest::LoadUser>();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].user_id, 2);
}

TEST(ProfileCard, ByNameFindsOwnUsersThenMembers)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    app.account.my_key = "db-1";
    app.account.me = records::UserInfo {};
    app.account.me->name = "Me";
    // Both users are called Ann, but the first has a key without an account number and could not
    // have a card. The search has to pass over it and find db-5.
    app.account.room_users = { user("Ann", "Ann"), user("db-5", "Ann", "ann.png") };
    app.account.room_members = { member(6, "Bea", "admin") };

    app.open_profile_card_by_name("Ann", {});
    ASSERT_TRUE(app.account.profile_card.has_value());
    EXPECT_EQ(app.account.profile_card->key, "db-5");
    EXPECT_EQ(app.account.profile_card->photo_url, std::optional<std::string>("ann.png"));
    app.open_profile_card_by_name("Bea", {});
    EXPECT_EQ(app.account.profile_card->key, "db-6");
    EXPECT_EQ(app.account.profile_card->role, "admin");
    app.open_profile_card_by_name("Me", {});
    EXPECT_EQ(app.account.profile_card->key, "db-1");
    // Names must match in case as well. "bea" finds nobody, so the card opened just before for the
    // own account stays as it is.
    app.open_profile_card_by_name("bea", {});
    EXPECT_EQ(app.account.profile_card->key, "db-1");
}

TEST(Rows, ConversationRowsUseDisplayNames)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    app.account.contacts = { contact(1, "accepted", "Nick") };
    auto c = conversation("db-1", "Stored", "p.png");
    c.last_message = "hi";
    c.unread_count = 2;
    c.last_ts = "t";
    app.account.conversations = { c };
    // The nickname replaces the stored name; the other fields are copied from the conversation
    // unchanged.
    EXPECT_EQ(app.conversation_rows(), (std::vector<ConversationRow> { { "db-1", "Nick", "hi", "p.png", 2, "t" } }));
}

TEST(Rows, MemberRowsBadgesAndOwnPresence)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    records::RoomInfo den;
    den.id = 4;
    // Member 2 owns the open room and is also an admin. The owner's badge is the one shown.
    den.owner_id = 2;
    app.account.rooms = { den };
    app.conversation.open_chat = ChatTarget::room(4);
    app.account.my_key = "db-1";
    app.account.contacts = { contact(3, "accepted", "Nick") };
    auto me = member(1, "Me", "user");
    me.username = "me";
    // The roles cover the badges: "user" above gets none, while "admin" and "superadmin" both show
    // as "Admin". Member 3 also has an accepted nickname, which replaces the name in the row.
    app.account.room_members = { me, member(2, "Owner", "admin"), member(3, "Three", "superadmin", "3.png", true),
        member(5, "Five", "admin") };

    auto rows = app.member_rows();
    ASSERT_EQ(rows.size(), 4u);
    // The own row is online although the service says offline.
    EXPECT_EQ(rows[0], (MemberRow { "Me", "@me", {}, {}, 1, true }));
    EXPECT_EQ(rows[1].badge, std::optional<std::string>("Owner"));
    EXPECT_EQ(rows[2], (MemberRow { "Nick", "", "3.png", "Admin", 3, true }));
    // Having the same role as the owner gives just the plain badge, and without any sign of being
    // online the row stays offline.
    EXPECT_EQ(rows[3].badge, std::optional<std::string>("Admin"));
    EXPECT_FALSE(rows[3].online);

    // A member listed twice is online when either entry says so, and both
    // rows show it.
    app.account.room_members.push_back(member(5, "Five", "admin", std::nullopt, true));
    rows = app.member_rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[3].online);
    EXPECT_TRUE(rows[4].online);
}

TEST(Rows, PhotoTexturesOnlyForDecodedPhotos)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    app.account.room_members = { member(1, "A", {}, "a.png"), member(2, "B", {}, "b.png") };
    // Textures are kept under the photo's address, not under the person's key, so a lookup goes
    // from key to photo to texture.
    auto texture = std::make_shared<Texture const>("avatar-a.png", 4, 4);
    app.pictures["a.png"] = texture;
    auto found = app.assignable_people({ { "db-1", "A" }, { "db-2", "B" }, { "db-3", "C" } });
    // Only db-1 comes through. db-2 has a photo that is not decoded yet, and db-3 has no photo at
    // all; both are left out and not returned as null.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.at("db-1"), texture);
}

// Builds one table row. Without an email the member is missing from the object altogether, and the
// name may be any JSON value so that wrong types can be tried.
json::JsonValue row(json::JsonValue id, json::JsonValue name, char const* email = nullptr)
{
    std::vector<std::pair<std::string, json::JsonValue>> members { { "id", std::move(id) }, { "name", std::move(name) } };
    if (email)
        members.emplace_back("email", email);
    return json::JsonValue::object(std::move(members));
}

TEST(AdminTables, IdNameMapTakesIntegerIdsOnly)
{
    // Ids must be whole numbers that fit a signed 64-bit integer. The fraction, the text "4" and
    // 2^63, one above the largest, are skipped together with the entry that is no object. A name
    // that is not text becomes an empty string, and for the repeated id 1 the later row wins.
    std::vector<json::JsonValue> rows = {
        row(1, "one"),
        row(2, json::JsonValue(5)),
        row(-3, "minus"),
        row(1.5, "fraction"),
        row("4", "text id"),
        row(json::JsonValue(std::uint64_t(1) << 63), "too large"),
        row(1, "replaced"),
        json::JsonValue("not an object"),
    };
    auto names = id_name_map(rows);
    EXPECT_EQ(names, (std::map<std::int64_t, std::string> { { -3, "minus" }, { 1, "replaced" }, { 2, "" } }));
}

TEST(AdminTables, RowFilterIsTrimmedAndIgnoresCase)
{
    std::vector<json::JsonValue> rows = {
        row(1, "Alice", "ALICE@Example.org"),
        row(2, "Bob", "bob@example.org"),
        row(3, json::JsonValue(7), nullptr),
    };
    // The needle is trimmed and lower-cased like the texts it is compared with, so it finds both
    // spellings of the address.
    EXPECT_EQ(admin_row_filter(rows, "  EXAMPLE.ORG ").size(), 2u);
    EXPECT_EQ(admin_row_filter(rows, "bob").size(), 1u);
    // A needle of blanks is empty after trimming and keeps every row, including the one whose name
    // is no text.
    EXPECT_EQ(admin_row_filter(rows, "   ").size(), 3u);
    // The name 7 is a number, not text, and numbers are not searched.
    EXPECT_TRUE(admin_row_filter(rows, "7").empty());
}

}
}

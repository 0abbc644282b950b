// The readers of the admin rows: which JSON values count as integers,
// texts and booleans, the fallbacks of rows that are malformed or no
// objects at all, the texts built from the rows, and what the tabs derive
// from whole lists (online counts, search, groups, keys).

#include "views/admin/admin_model.h"
#include "views/admin/admin_rows.h"
#include "views/admin/rooms_tab.h"

#include "json/json_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

namespace ui::admin {
namespace {

// Text that does not parse is reported and becomes a default value, so the rest of the test still
// runs. Callers that read texts from the result keep it in a variable, since those texts are views
// into it.
json::JsonValue parse(std::string_view text)
{
    auto value = json::parse_json_value(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : json::JsonValue {};
}

// The readers hand out views into the row, so a row that is about to go
// away is refused when the code is compiled, not found by a sanitizer later.
template<typename Row>
constexpr bool room_reader_takes = requires(Row&& row) { read_room(std::forward<Row>(row)); };
// For a Row without a reference, forward yields an rvalue, just as a temporary would. A call that
// is refused then makes the variable false instead of stopping the compilation.
template<typename Row>
constexpr bool user_reader_takes = requires(Row&& row) { read_user(std::forward<Row>(row)); };
template<typename Row>
constexpr bool active_reader_takes = requires(Row&& row) { read_active(std::forward<Row>(row)); };
template<typename Row>
constexpr bool text_reader_takes = requires(Row&& row) { string_member(std::forward<Row>(row), "name"); };
// The first half of each check matters too: a reader that was renamed or took other arguments
// would refuse everything, and the second half alone would still pass.
static_assert(room_reader_takes<json::JsonValue const&> && !room_reader_takes<json::JsonValue>);
static_assert(user_reader_takes<json::JsonValue const&> && !user_reader_takes<json::JsonValue>);
static_assert(active_reader_takes<json::JsonValue const&> && !active_reader_takes<json::JsonValue>);
static_assert(text_reader_takes<json::JsonValue&> && !text_reader_takes<json::JsonValue>);

// A value of another kind gives an empty list, without a failure of its own.
std::vector<json::JsonValue> rows(std::string_view array)
{
    auto value = parse(array);
    return value.kind() == json::JsonValue::Kind::Array ? value.as_array() : std::vector<json::JsonValue> {};
}

TEST(AdminRowReaders, IntegersOnlyWhenTheyFitSixtyFourBits)
{
    struct Case {
        std::string_view row;
        std::optional<std::int64_t> id;
    };
    // Both ends of the 64-bit range are read and the first number past the upper end is refused.
    // 5.0 and 5e0 are refused for how they are written, although their value is whole. Names are
    // compared with their case, and a row that is no object has no members.
    Case const cases[] = {
        { R"({"id": 5})", 5 },
        { R"({"id": -3})", -3 },
        { R"({"id": 9223372036854775807})", std::numeric_limits<std::int64_t>::max() },
        { R"({"id": -9223372036854775808})", std::numeric_limits<std::int64_t>::min() },
        { R"({"id": 9223372036854775808})", std::nullopt },
        { R"({"id": 18446744073709551616})", std::nullopt },
        { R"({"id": 5.0})", std::nullopt },
        { R"({"id": 5e0})", std::nullopt },
        { R"({"id": "5"})", std::nullopt },
        { R"({"id": true})", std::nullopt },
        { R"({"id": null})", std::nullopt },
        { R"({"ID": 5})", std::nullopt },
        { R"([5])", std::nullopt },
        { R"(5)", std::nullopt },
    };
    // The row may be a temporary here because integer_member returns a number and not a view.
    for (auto const& c : cases)
        EXPECT_EQ(integer_member(parse(c.row), "id"), c.id) << c.row;
}

TEST(AdminRowReaders, TextsAndBooleansOnlyOfTheirOwnType)
{
    auto row = parse(R"({"name": "Ann", "n": 1, "yes": true, "no": false, "one": 1, "text": "true", "nil": null})");
    EXPECT_EQ(string_member(row, "name"), "Ann");
    // A text of the wrong type and a missing one both read as empty, so they cannot be told apart.
    // Booleans return an empty optional instead, which keeps a real false distinct from no answer.
    EXPECT_EQ(string_member(row, "n"), "");
    EXPECT_EQ(string_member(row, "missing"), "");
    EXPECT_EQ(bool_member(row, "yes"), true);
    EXPECT_EQ(bool_member(row, "no"), false);
    for (auto key : { "one", "text", "nil", "missing" })
        EXPECT_EQ(bool_member(row, key), std::nullopt) << key;
}

TEST(AdminRowReaders, ActionIdsRefuseWhatDoesNotFitThirtyTwoBits)
{
    // The checks take the last value that fits and the first that does not at both ends:
    // 2147483647 and 2147483648, -2147483648 and -2147483649.
    EXPECT_EQ(action_id(7), 7);
    EXPECT_EQ(action_id(2147483647), 2147483647);
    EXPECT_EQ(action_id(-2147483648LL), std::numeric_limits<std::int32_t>::min());
    // 2^32 + 7 would be 7 in its low bits: another record.
    EXPECT_EQ(action_id(4294967303LL), std::nullopt);
    EXPECT_EQ(action_id(2147483648LL), std::nullopt);
    EXPECT_EQ(action_id(-2147483649LL), std::nullopt);
}

TEST(AdminRoomRows, FallbacksAndTheDeleteRule)
{
    struct Case {
        std::string_view row;
        std::string_view type;
        std::int64_t capacity;
        std::string created_by;
        bool deletes;
    };
    // A room is public only if is_private is the boolean false; when the member is missing or of
    // another type it counts as private. A creator's username is shown only next to a name, so
    // "ann" alone gives the dash. 4294967300 is 2^32 + 4 and would delete room 4 if it were cut to
    // 32 bits.
    Case const cases[] = {
        { R"({"id": 4, "is_private": false, "max_capacity": 20, "creator_name": "Ann", "creator_username": "ann", "can_delete": true})",
            "Public", 20, "Ann @ann", true },
        { R"({"id": 4, "creator_name": "Ann", "creator_username": ""})", "Private", 0, "Ann", false },
        { R"({"id": 4, "is_private": true, "creator_username": "ann"})", "Private", 0, "\u2014", false },
        { R"({"id": 4, "is_private": "no", "can_delete": 1})", "Private", 0, "\u2014", false },
        { R"({"id": 4, "is_private": 0, "can_delete": "true", "max_capacity": 12.5})", "Private", 0, "\u2014", false },
        // Too large for a request: shown, but never acted on by its low bits.
        { R"({"id": 4294967300, "can_delete": true})", "Private", 0, "\u2014", false },
        { R"("General")", "Private", 0, "\u2014", false },
        { R"(null)", "Private", 0, "\u2014", false },
    };
    for (auto const& c : cases) {
        // The row needs a name of its own because room holds views into it and is used until the
        // end of the loop body.
        auto parsed = parse(c.row);
        auto room = read_room(parsed);
        EXPECT_EQ(room_type_word(room.is_public), c.type) << c.row;
        EXPECT_EQ(room.capacity, c.capacity) << c.row;
        EXPECT_EQ(created_by_text(room), c.created_by) << c.row;
        EXPECT_EQ(room_delete_action(room).has_value(), c.deletes) << c.row;
    }
    auto deletable = parse(R"({"id": 9, "can_delete": true})");
    auto action = room_delete_action(read_room(deletable));
    ASSERT_TRUE(action);
    EXPECT_EQ(*action, app::PendingAdminAction(app::admin_action::DeleteRoom { 9, "" })) << "a missing name is empty";
}

TEST(AdminRowTexts, CardLinesAndLabels)
{
    RoomRow room;
    room.capacity = 50;
    room.is_public = true;
    EXPECT_EQ(room_card_line(room, 3), "Public \u00b7 3 / 50 online \u00b7 \u2014");
    room.creator_name = "Ann";
    EXPECT_EQ(room_card_line(room, 0), "Public \u00b7 0 / 50 online \u00b7 Ann");

    UserRow user;
    // The separator appears only between two parts that are there; with one or none the line has
    // no stray dot.
    EXPECT_EQ(user_card_line(user), "");
    user.email = "a@x.test";
    EXPECT_EQ(user_card_line(user), "a@x.test");
    user.username = "ann";
    EXPECT_EQ(user_card_line(user), "@ann \u00b7 a@x.test");
    user.email = {};
    EXPECT_EQ(user_card_line(user), "@ann");

    EXPECT_EQ(shown_role(""), "user");
    EXPECT_EQ(shown_role("Admin"), "Admin");
    // No value means that the room is not in the list, so its number is shown. An empty text means
    // that it is listed without a name, and the label stays empty.
    EXPECT_EQ(group_label(std::nullopt, 0), "Room #0");
    EXPECT_EQ(group_label(std::string_view(), 3), "") << "a known room without a name";
    EXPECT_EQ(export_file_name(12), "moravine-data-12.json");
}

TEST(AdminModel, OnlineCountsGroupsAndSearch)
{
    auto rooms = admin::rows(R"([{"id": 1, "name": "General"}, {"id": 2}, {"id": 3.0, "name": "Float"}])");
    auto users = admin::rows(R"([
        {"id": 1, "name": "Ann Lee", "email": "ann@example.test"},
        {"id": 2, "name": "Bob", "username": "bobby"},
        {"id": 3, "name": 7, "email": "ANN.B@EXAMPLE.TEST"}])");
    auto active = admin::rows(R"([
        {"room_id": 2, "name": "A", "ws_id": "w1", "db_id": 1},
        {"room_id": 1, "name": "B", "ws_id": "w2"},
        {"name": "C", "ws_id": "w3"},
        {"room_id": 2, "name": "D", "ws_id": "w4"},
        {"room_id": 3, "name": "E", "ws_id": "w5"},
        "garbage"])");
    // The term is trimmed to "ANN" before it is compared.
    auto model = build_admin_model({ rooms, users, active }, "  ANN ");
    // Rows 0 and 3 are in room 2. at() throws for a room without an entry, whereas the check for
    // room 0 uses count() because that entry must not exist.
    EXPECT_EQ(model.online.at(2), 2u);
    EXPECT_EQ(model.online.at(1), 1u);
    EXPECT_EQ(model.online.count(0), 0u) << "rows without an integer room_id count nowhere";

    // Row 0 matches by name and row 2 by e-mail; its name is a number and is read as empty. The
    // result holds places in the users list, not ids.
    EXPECT_EQ(model.users, (std::vector<std::size_t> { 0, 2 })) << "name or e-mail, any case";
    EXPECT_EQ(build_admin_model({ rooms, users, active }, "   ").users.size(), 3u) << "spaces only keep every row";
    EXPECT_EQ(build_admin_model({ rooms, users, active }, "bobb").users, (std::vector<std::size_t> { 1 }));
    EXPECT_TRUE(build_admin_model({ rooms, users, active }, "zed").users.empty());

    // Groups come in the order in which their rooms first appear in the list, 2, 1, 0, 3, and not
    // sorted by id.
    ASSERT_EQ(model.groups.size(), 4u);
    EXPECT_EQ(model.groups[0].room_id, 2);
    EXPECT_EQ(model.groups[0].label, "") << "room 2 is known, without a name";
    EXPECT_EQ(model.groups[0].rows, (std::vector<std::size_t> { 0, 3 })) << "apart in the list, one group";
    EXPECT_EQ(model.groups[1].label, "General");
    EXPECT_EQ(model.groups[2].room_id, 0);
    EXPECT_EQ(model.groups[2].label, "Room #0");
    EXPECT_EQ(model.groups[2].rows, (std::vector<std::size_t> { 2, 5 })) << "no room_id, or no object: room 0";
    EXPECT_EQ(model.groups[3].label, "Room #3") << "a room whose id is a float has no entry";
    // Each group takes three places more than it has rows: 2 + 3 = 5, 1 + 3 = 4, then 5 and 4
    // again. The last entry is the total, so there is one entry more than there are groups.
    EXPECT_EQ(model.group_starts, (std::vector<std::size_t> { 0, 5, 9, 14, 18 }));
}

TEST(AdminModel, KeysStayDistinctWhenIdsRepeat)
{
    // The list has an id twice, and next to a real id 0 two rows without any, so keys made from
    // the id alone would collide.
    auto rooms = admin::rows(R"([{"id": 1}, {"id": 1}, {}, {"id": 0}, "x", {"id": 2}])");
    auto model = build_admin_model({ rooms, {}, {} }, "");
    std::set<std::uint64_t> keys;
    for (auto key : model.room_keys)
        keys.insert(key.value());
    EXPECT_EQ(keys.size(), rooms.size());
    // The key of a row follows its id, not its place.
    auto moved = admin::rows(R"([{"id": 2}, {"id": 1}])");
    // The room with id 2 is at place 5 in the first list and at place 0 in the second, yet its key
    // has to be the same.
    EXPECT_EQ(build_admin_model({ moved, {}, {} }, "").room_keys[0], model.room_keys[5]);
}

}
}

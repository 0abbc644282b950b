// The member list: its order, the rows' names and badges, the mute button
// and the profile card it opens, and a room of 2,000 members.

#include "views/details/details_fixture.h"
#include "views/details/details_panel.h"
#include "views/details/member_list.h"

#include "protocol/client_message.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace views_test {
namespace {

// Reduces the rows to their names, so a whole order can be compared at once and a failure prints
// both lists.
std::vector<std::string> names(std::vector<app::MemberRow> const& rows)
{
    std::vector<std::string> out;
    for (auto const& r : rows)
        out.push_back(r.name);
    return out;
}

// The id and the other fields keep their defaults, so a test that needs to tell equal names apart
// has to set ids itself.
app::MemberRow row(std::string name, bool online)
{
    app::MemberRow r;
    r.name = std::move(name);
    r.online = online;
    return r;
}

TEST(MemberList, OnlineFirstThenByLowerCasedNamePrefixFirst)
{
    // Sorting by raw bytes would put "Bob" before "alice", as capitals come first. Lower-cased,
    // "bob" is a prefix of "bob2" and precedes it, and "aaron" goes last despite its name because
    // it is offline.
    std::vector<app::MemberRow> rows { row("aaron", false), row("bob2", true), row("Bob", true), row("alice", true),
        row("Émile", true), row("ézra", true) };
    ui::sort_member_rows(rows);
    EXPECT_EQ(names(rows), (std::vector<std::string> { "alice", "Bob", "bob2", "Émile", "ézra", "aaron" }));

    // Equal names keep their order.
    std::vector<app::MemberRow> same { row("Sam", true), row("sam", true) };
    // Both names lower to "sam", so the ids are what shows that the sort left their order alone.
    same[0].id = 1;
    same[1].id = 2;
    ui::sort_member_rows(same);
    EXPECT_EQ(same[0].id, 1);
}

TEST(MemberList, RowsNameBadgeAndOwnPresence)
{
    ViewFixture f;
    in_general(f.app());
    auto& a = f.app().account;
    a.me->role = "superadmin";
    // Alice (oneself) is listed offline and owns the room although her
    // role is admin; Dan is known by his conversation's name.
    a.room_members = { member(1, "Alice", false, "admin"), member(2, "Bob", true, "superadmin"),
        member(3, "Carol", true, "member", "carol"), member(4, "Dan", true) };
    // People are keyed as "db-" and the member's number, so this conversation belongs to member 4
    // and its "Daniel" replaces the listed "Dan".
    a.conversations = { records::ConversationSummary { .peer_id = "db-4", .peer_name = "Daniel" } };
    auto const& rows = ui::member_rows(f.app(), f.ctx()).rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(names(rows), (std::vector<std::string> { "Alice", "Bob", "Carol", "Daniel" }));
    EXPECT_TRUE(rows[0].online) << "one's own row is online whatever the list says";
    EXPECT_EQ(rows[0].badge, "Owner");
    EXPECT_EQ(rows[1].badge, "Admin");
    EXPECT_EQ(rows[2].badge, std::nullopt);
    EXPECT_EQ(rows[2].username_label, "@carol");

    // The rows follow a change of the members.
    a.room_members[3].online = false;
    // The three are Alice, counted although listed offline, Bob and Carol. member_rows is called
    // again because the change was made after the rows above were worked out.
    EXPECT_EQ(ui::member_rows(f.app(), f.ctx()).online, 3u);
    EXPECT_EQ(ui::member_rows(f.app(), f.ctx()).rows.back().name, "Daniel");
}

// One's own row never has the button, even with the other three conditions true. For others any
// one of muted, under the pointer or narrow is enough, and with none of them it is hidden.
TEST(MemberList, MuteButtonRules)
{
    using ui::MuteButton;
    struct Case {
        bool own, muted, under_pointer, narrow;
        MuteButton shows;
    };
    for (auto c : { Case { true, true, true, true, MuteButton::Hidden }, Case { false, true, false, false, MuteButton::Shown },
             Case { false, false, true, false, MuteButton::Shown }, Case { false, false, false, true, MuteButton::Shown },
             Case { false, false, false, false, MuteButton::Hidden } })
        EXPECT_EQ(ui::mute_button_shows(c.own, c.muted, c.under_pointer, c.narrow), c.shows)
            << c.own << c.muted << c.under_pointer << c.narrow;
}

void show_members(ViewFixture& f)
{
    // The rows are worked out inside the draw callback, so a change a test makes to the account
    // shows on the next frame.
    f.show([](app::App& app, ui::Ui& ui) {
        auto const& rows = ui::member_rows(app, ui.ctx());
        ui::member_list(rows.rows, app, ui, 520);
    });
}

TEST(MemberList, MuteTogglesWithoutOpeningTheCard)
{
    ViewFixture f;
    in_general(f.app());
    // The muted set holds the "db-" keys, while the test ids of the buttons use the plain member
    // number.
    f.app().account.muted_users = { "db-3" };
    show_members(f);
    f.frames(3);
    // A muted member keeps its button; Bob's shows only under the pointer;
    // one's own row never has one.
    EXPECT_TRUE(f.screen().widget_of_test_id("mute-member-3"));
    EXPECT_FALSE(f.screen().widget_of_test_id("mute-member-2"));
    EXPECT_FALSE(f.screen().widget_of_test_id("mute-member-1"));
    // The label names what a press would do, so a muted member's button says Unmute. Hovering also
    // brings the pointer onto that row.
    EXPECT_TRUE(f.screen().hover("Unmute"));

    ASSERT_TRUE(f.click_id("mute-member-3"));
    EXPECT_FALSE(f.app().account.muted_users.contains("db-3"));
    auto mutes = f.net().messages<protocol::client::MuteUser>();
    ASSERT_EQ(mutes.size(), 1u);
    EXPECT_EQ(mutes[0].target, "db-3");
    // The message carries the new state, not a toggle: false means no longer muted.
    EXPECT_FALSE(mutes[0].muted);
    EXPECT_FALSE(f.app().account.profile_card) << "the mute button does not open the card";

    // Away from the row the unmuted member's button goes.
    f.screen().move_pointer({ 1100, 700 });
    f.frames(2);
    EXPECT_FALSE(f.screen().widget_of_test_id("mute-member-3"));
}

TEST(MemberList, NarrowShowsEveryOtherMembersMuteButton)
{
    ViewFixture f({ 560, 780 });
    in_general(f.app());
    // The test sets narrow itself along with the small window. Nobody is muted here and the
    // pointer is on no row, so narrow is what shows the buttons.
    f.app().narrow = true;
    show_members(f);
    f.frames(3);
    EXPECT_TRUE(f.screen().widget_of_test_id("mute-member-2"));
    EXPECT_TRUE(f.screen().widget_of_test_id("mute-member-3"));
    EXPECT_FALSE(f.screen().widget_of_test_id("mute-member-1"));
}

TEST(MemberList, ARowOpensTheMembersProfileCard)
{
    ViewFixture f;
    in_general(f.app());
    show_members(f);
    f.frames(3);
    ASSERT_TRUE(f.click("Bob"));
    // Stops the test if no card opened, since the next line binds a reference to its content.
    ASSERT_TRUE(f.app().account.profile_card);
    auto const& card = *f.app().account.profile_card;
    EXPECT_EQ(card.key, "db-2");
    EXPECT_EQ(card.role, "admin");
    EXPECT_EQ(card.anchor.max_x - card.anchor.min_x, 34) << "anchored at the avatar";
    auto loads = f.net().requests<net::rest::LoadUser>();
    ASSERT_EQ(loads.size(), 1u);
}

TEST(MemberList, TwoThousandMembersDrawOnlyTheRowsInView)
{
    ViewFixture f;
    in_general(f.app());
    auto& members = f.app().account.room_members;
    members.clear();
    // Ids run from 11 to 2010 and so miss Alice's 1, whose row counts as online whatever the list
    // says and would upset the total. Even numbers are online, which makes 1000 and puts "Member
    // 0002" first; the zero padding keeps name order equal to number order.
    for (int i = 1; i <= 2000; ++i)
        members.push_back(member(i + 10, fmt::format("Member {:04}", i), i % 2 == 0));
    f.app().account.members_open = true;
    // The whole details panel is drawn and not just the list, because the count and the invite
    // button are checked too.
    f.show([](app::App& app, ui::Ui& ui) { ui::room_details(app, ui); });
    f.frames(3);
    EXPECT_TRUE(f.shows("1000/2000"));
    EXPECT_TRUE(f.shows("Member 0002")) << "online first";
    int drawn = 0;
    // Counts the member names really drawn; the far lower limit than 2000 fails if rows out of
    // view are laid out as text.
    for (auto const& t : f.screen().texts())
        drawn += t.text.starts_with("Member ") ? 1 : 0;
    EXPECT_LT(drawn, 30);
    // The list stops at its height limit and the Invite button stays in view.
    EXPECT_TRUE(f.screen().clickable("Invite people"));
}

}
}

// The room details container: the side panel beside a wide room, the page
// in place of a narrow one, the order of the sections and their headers.

#include "views/details/details_fixture.h"
#include "views/details/details_panel.h"
#include "views/root/root.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

// Goes through the whole window for four sections, one at a time. Each is closed again before the
// next is opened, so a header found on screen belongs to the section under test.
TEST(DetailsPanel, EachToolbarToggleOpensAndClosesItsSection)
{
    ViewFixture f;
    in_general(f.app());
    f.frames(3);
    struct Case {
        char const* toggle;
        char const* header;
        char const* title;
        // A pointer to member lets one loop body read a different open flag for each case.
        bool app::AccountState::*flag;
    };
    // A section goes by three texts: the toolbar toggle's label, the header in capitals, and the
    // title that forms the id of its close control. For pins these are "Pinned messages", "PINNED"
    // and "Pinned".
    for (auto c : { Case { "Members", "MEMBERS", "Members", &app::AccountState::members_open },
             Case { "Pinned messages", "PINNED", "Pinned", &app::AccountState::pins_open },
             Case { "Shared files", "SHARED FILES", "Shared files", &app::AccountState::files_open },
             Case { "Search history", "SEARCH HISTORY", "Search history", &app::AccountState::search_open } }) {
        ASSERT_TRUE(f.click(c.toggle)) << c.toggle;
        f.frames(2);
        EXPECT_TRUE(f.app().account.*c.flag) << c.toggle;
        EXPECT_TRUE(f.shows(c.header)) << c.toggle;
        // With the panel open the header may be compact: the section's own
        // close control closes it.
        ASSERT_TRUE(f.click_id(std::string("close-") + c.title)) << c.toggle;
        f.frames(2);
        EXPECT_FALSE(f.app().account.*c.flag) << c.toggle;
        EXPECT_FALSE(f.shows(c.header)) << c.toggle;
    }
    // The toggle closes an open section too.
    ASSERT_TRUE(f.click("Members"));
    f.frames(2);
    ASSERT_TRUE(f.click("Members"));
    EXPECT_FALSE(f.app().account.members_open);
}

TEST(DetailsPanel, APrivateConversationShowsNoneWhateverTheFlags)
{
    // Covers both layouts, the side panel at 1180 and the page at 560.
    for (ui::Vec2 size : { ui::Vec2 { 1180, 780 }, ui::Vec2 { 560, 780 } }) {
        ViewFixture f(size);
        in_general(f.app());
        f.app().conversation.open_chat = app::ChatTarget::private_chat("db-2");
        // The flags are forced on, as if left over from a room, so only the kind of chat can keep
        // the sections away.
        f.app().account.members_open = f.app().account.pins_open = f.app().account.files_open = true;
        f.frames(3);
        EXPECT_FALSE(f.shows("MEMBERS")) << size.x;
        EXPECT_FALSE(f.shows("Nothing has been shared here yet.")) << size.x;
    }
}

TEST(DetailsPanel, TasksWidensThePanel)
{
    EXPECT_EQ(ui::details_panel_width(false), 340);
    EXPECT_EQ(ui::details_panel_width(true), 420);
    ViewFixture f;
    in_general(f.app());
    f.app().account.pins_open = true;
    f.frames(3);
    auto narrow_panel = f.screen().rect_of("PINNED");
    f.app().account.tasks_open = true;
    f.frames(3);
    auto wide_panel = f.screen().rect_of("PINNED");
    ASSERT_TRUE(narrow_panel && wide_panel);
    // The panel is fixed to the right edge, so growing from 340 to 420 moves its left edge, and
    // the header with it, 80 px to the left.
    EXPECT_NEAR(narrow_panel->left() - wide_panel->left(), 80, 0.5);
}

TEST(DetailsPanel, TasksComesFirstAndTheOtherSectionsFollowIt)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.tasks_open = true;
    // Draws the details alone, without the room around them, so the texts found can only come from
    // the sections.
    f.show([](app::App& app, ui::Ui& ui) { ui::room_details(app, ui); });
    f.frames(3);
    EXPECT_TRUE(f.shows("No task lists in this room yet"));
    f.app().account.pins_open = true;
    f.frames(3);
    auto tasks = f.screen().rect_of("No task lists in this room yet");
    auto pins = f.screen().rect_of("PINNED");
    ASSERT_TRUE(tasks && pins);
    // The pins were opened second and must appear below the tasks, which are recognised by their
    // text for an empty list.
    EXPECT_LT(tasks->bottom(), pins->top());
}

TEST(DetailsPanel, NarrowTitleFollowsTheSectionPrecedence)
{
    struct Case {
        bool tasks, members, pins, files;
        char const* title;
    };
    // A narrow page has one title however many sections are open. Tasks wins over pins, and
    // members over pins and files. With all four flags off the title falls to search, which is why
    // details_title needs no flag for it.
    for (auto c : { Case { false, false, true, false, "Pinned messages" }, Case { true, false, true, false, "Tasks" },
             Case { false, true, true, true, "Members" }, Case { false, false, false, true, "Shared files" },
             Case { false, false, false, false, "Search history" } })
        EXPECT_EQ(ui::details_title(c.tasks, c.members, c.pins, c.files), c.title);
}

TEST(DetailsPage, ReplacesTheNarrowConversationAndBackClosesEverySection)
{
    ViewFixture f({ 560, 780 });
    in_general(f.app());
    // Two sections are open, so closing only the one named in the title would not be enough for
    // Back.
    f.app().account.pins_open = f.app().account.search_open = true;
    f.frames(3);
    EXPECT_TRUE(f.shows("Pinned messages"));
    EXPECT_FALSE(f.screen().hover("Room options")) << "the room header gives way to the page";
    ASSERT_TRUE(f.click("Back"));
    EXPECT_FALSE(f.app().account.pins_open || f.app().account.search_open);
    // Back must close the details and not the conversation beneath them.
    EXPECT_EQ(f.app().conversation.open_chat, app::ChatTarget::room(1)) << "Back leaves the room open";
    f.frames(2);
    EXPECT_TRUE(f.screen().hover("Room options"));
}

TEST(DetailsPage, LeaveThisRoomOnlyWithMembersOpen)
{
    struct Case {
        bool members, pins;
        bool leave;
    };
    for (auto c : { Case { true, false, true }, Case { true, true, true }, Case { false, true, false } }) {
        ViewFixture f({ 560, 780 });
        in_general(f.app());
        f.app().account.members_open = c.members;
        f.app().account.pins_open = c.pins;
        // Enough above the button to reach down to it.
        f.app().account.files_open = true;
        // Eight files make the content long enough to reach the button, which gives the overlap
        // check below something to find.
        for (int i = 0; i < 8; ++i)
            f.app().account.room_files.push_back(room_file(i + 1, "file " + std::to_string(i), "text/plain", 10));
        f.frames(3);
        EXPECT_EQ(f.shows("Leave this room"), c.leave) << c.members << c.pins;
        // Without members there is no button, so the checks of its place and its click do not
        // apply.
        if (!c.leave)
            continue;
        auto button = f.screen().rect_of("Leave this room");
        ASSERT_TRUE(button);
        for (auto const& t : f.screen().texts()) {
            // A text's own rectangle may reach beyond the scrolled area. Cutting it with its clip
            // leaves the part that is really visible, and texts scrolled out of view end up
            // without width or height.
            auto shown = ui::Rect::from_min_size(t.pos, t.size).intersect(t.clip);
            if (t.text != "Leave this room" && shown.width() > 0 && shown.height() > 0)
                EXPECT_FALSE(shown.intersects(button->expand(-1))) << t.text << " is drawn over the button";
        }
        // The window is 780 high. If the rectangle found is 20 px high, half the rest of 44 is 12
        // and the expected bottom is 780 - 14 - 4 - 12 = 750, with 12 px of tolerance either way.
        EXPECT_NEAR(button->bottom(), 780 - 14 - 4 - (44 - button->height()) / 2, 12) << "at the bottom of the page";
        ASSERT_TRUE(f.click("Leave this room"));
        ASSERT_TRUE(f.app().account.pending_confirm);
        // The click only asks for confirmation. The pending request must be of the leave kind and
        // carry the room's id and name.
        auto const* leave = std::get_if<app::confirm::LeaveRoom>(&*f.app().account.pending_confirm);
        ASSERT_TRUE(leave);
        EXPECT_EQ(leave->room_id, 1);
        EXPECT_EQ(leave->name, "General");
    }
}

TEST(DetailsSection, CloseControlsOnlyInWindowsAtLeast600Wide)
{
    for (auto [width, shown] : { std::pair { 620.0f, false }, std::pair { 1000.0f, true } }) {
        ViewFixture f({ width, 780 });
        in_general(f.app());
        // The flag is set by hand here, to match the width of each case.
        f.app().narrow = width < 640;
        f.app().account.pins_open = f.app().account.files_open = true;
        f.show([](app::App& app, ui::Ui& ui) { ui::room_details(app, ui); });
        f.frames(3);
        EXPECT_EQ(f.screen().widget_of_test_id("close-Pinned").has_value(), shown) << width;
        EXPECT_EQ(f.screen().widget_of_test_id("close-Shared files").has_value(), shown) << width;
    }
}

TEST(DetailsSection, EmptyListsShowACountOfZeroAndTheirText)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.pins_open = f.app().account.files_open = true;
    f.show([](app::App& app, ui::Ui& ui) { ui::room_details(app, ui); });
    f.frames(3);
    EXPECT_TRUE(f.shows("Nothing has been shared here yet."));
    EXPECT_TRUE(f.shows("No pinned messages yet."));
    // One zero for each of the two headers: an empty section still shows its count.
    EXPECT_EQ(f.screen().count_shown("0"), 2);
}

TEST(DetailsSection, MembersHeaderCountsOnlineAndInviteOpensTheDialog)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.members_open = true;
    f.show([](app::App& app, ui::Ui& ui) { ui::room_details(app, ui); });
    f.frames(3);
    // Alice (oneself) and Bob are online, Carol is not.
    EXPECT_TRUE(f.shows("2/3"));
    // The button only raises the flag that opens the invite dialog; the dialog itself is not drawn
    // in this test.
    ASSERT_TRUE(f.click("Invite people"));
    EXPECT_TRUE(f.app().account.invite_open);
}

}
}

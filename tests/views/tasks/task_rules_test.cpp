// The rules of the task views that need no window: counts and summaries,
// who is offered and named, who may manage a list or delete a comment, the
// picker's matches, comment headings and the card's states.

#include "views/tasks/assignee_picker.h"
#include "views/tasks/comments.h"
#include "views/tasks/item_detail.h"
#include "views/tasks/item_row.h"
#include "views/tasks/list_body.h"
#include "views/tasks/room_tasks.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_widgets.h"

#include "app/testing/fakes.h"
#include "views/tasks/task_scene.h"
#include "views/view_fixture.h"

#include "ui/kit/time_label.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace task_scene;
using tasks::TaskViewer;

// The two texts treat blocked tasks differently: the summary leaves them out of the open number
// and shows them as stuck, while the count is done over total. So open, blocked, open gives "2
// open · 1 stuck" and "0/3".
TEST(TaskRules, SummaryAndCountsCompareStatusesExactly)
{
    struct Case {
        std::vector<std::string> statuses;
        char const* summary;
        char const* count;
    };
    Case const cases[] = {
        { {}, "Nothing yet", "0/0" },
        { { "done", "done" }, "All done", "2/2" },
        { { "open", "open", "done" }, "2 open", "1/3" },
        { { "open", "blocked", "open" }, "2 open \u00b7 1 stuck", "0/3" },
        // Unknown and differently cased statuses are open.
        { { "Done", "BLOCKED", "later" }, "3 open", "0/3" },
    };
    for (auto const& c : cases) {
        std::vector<records::TaskItem> items;
        // Ids run from 1, because size() is read before the push: the first item gets 0 + 1.
        for (auto const& s : c.statuses)
            items.push_back(task(static_cast<std::int32_t>(items.size() + 1), "t", s));
        EXPECT_EQ(tasks::summary_text(tasks::count_tasks(items)), c.summary);
        EXPECT_EQ(tasks::done_count_text(items), c.count);
    }
    // Summed over every list of the room.
    auto counts = tasks::count_room_tasks({ task_list(1, "a", { task(1, "x", "blocked") }), task_list(2, "b", { task(2, "y"), task(3, "z") }) });
    // The first list holds the blocked task; y and z in the second take the default status "open",
    // which makes 2 open and 1 stuck.
    EXPECT_EQ(tasks::summary_text(counts), "2 open \u00b7 1 stuck");
}

// Every task takes an equal share of the width: 300 over three tasks is 100 each. The last 100
// belongs to the open task and is in neither field.
TEST(TaskRules, ProgressSplitsDoneThenBlocked)
{
    auto w = tasks::progress_widths(std::vector { task(1, "a", "done"), task(2, "b", "blocked"), task(3, "c") }, 300);
    EXPECT_FLOAT_EQ(w.done, 100);
    EXPECT_FLOAT_EQ(w.blocked, 100);
    // An empty list must give zero widths. A division by its zero count would yield NaN, which is
    // not equal to 0 and would fail here.
    auto none = tasks::progress_widths(std::vector<records::TaskItem> {}, 300);
    EXPECT_EQ(none.done + none.blocked, 0);
    auto cased = tasks::progress_widths(std::vector { task(1, "a", "Done") }, 300);
    EXPECT_EQ(cased.done, 0);
}

// A manager's title is 60 narrower than a plain member's at the same width, which leaves room for
// the buttons. Separately, 60 is also the least width returned, however narrow the space is.
TEST(TaskRules, TitleAreaReservesButtonsOnlyForManagersAndKeeps60)
{
    EXPECT_FLOAT_EQ(tasks::title_area_width(400, 20, false) - tasks::title_area_width(400, 20, true), 60);
    // Taking the button space from 50 would leave less than nothing, so the lower limit decides
    // the result.
    EXPECT_FLOAT_EQ(tasks::title_area_width(50, 20, true), 60);
    EXPECT_FLOAT_EQ(tasks::body_width(30), 60);
}

TEST(TaskRules, PeopleOfTheRoom)
{
    app::testing::Harness fakes;
    auto app_ptr = app::App::create(fakes.services());
    auto& app = *app_ptr;
    views_test::signed_in(app);
    open_room(app, {});
    records::MemberInfo bob;
    bob.id = 2;
    bob.name = "Bob";
    records::MemberInfo anna;
    anna.id = 5;
    anna.name = "anna";
    app.account.room_members = { bob, anna };
    // A guest's id is a plain name instead of a "db-" key, so nothing can be assigned to it and it
    // is left out below.
    records::UserData guest;
    guest.id = "Guest Gary";
    guest.name = "Guest Gary";
    records::UserData present;
    present.id = "db-6";
    present.name = "Anna";
    app.account.room_users = { guest, present };
    // This contact is the same person as member Bob (id 2). He must appear once, under the
    // nickname, and be sorted as "Mum".
    records::ContactRow mum;
    mum.user_id = 2;
    mum.name = "Bob";
    mum.nickname = "Mum";
    mum.status = "accepted";
    records::ContactRow pending;
    pending.user_id = 9;
    pending.name = "Pending Pete";
    pending.status = "pending";
    records::ContactRow friend_;
    friend_.user_id = 8;
    friend_.name = "Zed";
    friend_.status = "accepted";
    app.account.contacts = { mum, pending, friend_ };

    using People = std::vector<tasks::Person>;
    // Members first with nicknames, the present users (no guest), accepted
    // contacts and the user; sorted by name with the collection order kept
    // between "anna" and "Anna".
    EXPECT_EQ(tasks::room_people(app, room),
        (People { { "db-1", "Alice" }, { "db-5", "anna" }, { "db-6", "Anna" }, { "db-2", "Mum" }, { "db-8", "Zed" } }));

    // In a private room only members and the user can be picked: Anna, who is merely present, and
    // Zed, who is merely a contact, drop out. Nicknames still apply, so Bob remains "Mum".
    app.account.rooms[0].is_private = true;
    EXPECT_EQ(tasks::room_people(app, room), (People { { "db-1", "Alice" }, { "db-5", "anna" }, { "db-2", "Mum" } }));
}

// The first name given for a key stays, so "Other name" changes nothing. A key without the "db-"
// form and an empty name are both refused.
TEST(TaskRules, AddPersonTakesOnlyNamedAccountKeysOnce)
{
    std::vector<tasks::Person> people;
    tasks::add_person(people, "db-3", "Carol");
    tasks::add_person(people, "db-3", "Other name");
    tasks::add_person(people, "Gary", "Gary");
    tasks::add_person(people, "db-4", "");
    EXPECT_EQ(people, (std::vector<tasks::Person> { { "db-3", "Carol" } }));
}

TEST(TaskRules, NamesAndRights)
{
    TaskViewer viewer;
    viewer.my_key = "db-1";
    // The key is there twice on purpose: a lookup takes the first entry, so "Robert" is never
    // returned.
    viewer.people = { { "db-2", "Bob" }, { "db-2", "Robert" } };
    // The name in the people list wins over the one stored with the record; the stored one serves
    // people no longer listed, and "someone" is the last resort.
    EXPECT_EQ(tasks::person_name(viewer, "db-2", std::string("Stored")), "Bob");
    EXPECT_EQ(tasks::person_name(viewer, "db-9", std::string("Stored")), "Stored");
    EXPECT_EQ(tasks::person_name(viewer, "db-9", std::nullopt), "someone");

    auto mine = task_list(1, "Mine", {}, "db-1");
    auto theirs = task_list(2, "Theirs", {}, "db-2");
    // Made without a creator, so no plain member can claim it; managing it takes an admin or the
    // room's owner.
    auto nobodys = task_list(3, "Nobody's", {});
    struct Case {
        bool admin, owner;
        bool mine, theirs, nobodys;
    };
    Case const cases[] = {
        { false, false, true, false, false },
        { true, false, true, true, true },
        { false, true, true, true, true },
    };
    for (auto const& c : cases) {
        // Both flags are set in each round because the viewer is shared; a right left from the
        // round before would hide a wrong answer.
        viewer.is_admin = c.admin;
        viewer.owns_room = c.owner;
        EXPECT_EQ(tasks::may_manage_list(viewer, mine), c.mine);
        EXPECT_EQ(tasks::may_manage_list(viewer, theirs), c.theirs);
        EXPECT_EQ(tasks::may_manage_list(viewer, nobodys), c.nobodys);
    }

    // A comment can be deleted by its author or by someone who may manage its list. In the third
    // row db-1 did not write the comment but created the list, and that is enough.
    struct CommentCase {
        char const* kind;
        std::optional<std::string> author;
        bool admin;
        records::TaskList const* list;
        bool may_delete;
    };
    CommentCase const comments[] = {
        { "comment", "db-1", false, &theirs, true },
        { "comment", "db-2", false, &theirs, false },
        { "comment", "db-2", false, &mine, true },
        { "comment", "db-2", true, &theirs, true },
        { "comment", std::nullopt, false, &theirs, false },
        // Activity entries and unknown kinds are never deleted, not even by
        // their author or an admin.
        { "done", "db-1", true, &mine, false },
        { "blocked", "db-1", true, &mine, false },
        { "note", "db-1", true, &mine, false },
    };
    for (auto const& c : comments) {
        viewer.is_admin = c.admin;
        // The last round above left this true. Kept so, it would grant rights over every list, and
        // the rows expecting a refusal would fail.
        viewer.owns_room = false;
        EXPECT_EQ(tasks::may_delete_comment(viewer, *c.list, comment(1, 1, c.kind, c.author, "x")), c.may_delete)
            << c.kind << " by " << c.author.value_or("nobody");
    }
}

// The author is looked up by key first, then by the stored name. With a key but no name the result
// is the lower-case "someone"; with neither it is "Someone".
TEST(TaskRules, CommentHeadings)
{
    TaskViewer viewer;
    viewer.people = { { "db-2", "Bob" } };
    EXPECT_EQ(tasks::comment_author(viewer, comment(1, 1, "comment", "db-2", "Old name")), "Bob");
    EXPECT_EQ(tasks::comment_author(viewer, comment(1, 1, "comment", "db-7", "Stored")), "Stored");
    EXPECT_EQ(tasks::comment_author(viewer, comment(1, 1, "comment", "db-7", std::nullopt)), "someone");
    EXPECT_EQ(tasks::comment_author(viewer, comment(1, 1, "comment", std::nullopt, "Guest")), "Guest");
    EXPECT_EQ(tasks::comment_author(viewer, comment(1, 1, "comment", std::nullopt, std::nullopt)), "Someone");

    // The verbs begin with a space because they follow directly after a name. A kind that is no
    // activity gives an empty text.
    EXPECT_EQ(tasks::activity_verb("blocked"), " marked it stuck");
    EXPECT_EQ(tasks::activity_verb("done"), " marked it done");
    EXPECT_EQ(tasks::activity_verb("open"), " reopened it");
    EXPECT_EQ(tasks::activity_verb("comment"), "");
}

// An RFC 3339 text (in UTC) of a local wall-clock time.
std::string utc_text_of_local(int year, int month, int day, int hour, int minute)
{
    std::tm local {};
    // tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // A negative value lets mktime find out whether summer time applies on that date. A fixed 0
    // would move summer times by an hour in zones that have it.
    local.tm_isdst = -1;
    std::time_t t = std::mktime(&local);
    std::tm utc {};
    gmtime_r(&t, &utc);
    // The text takes 20 characters, as in "2024-05-01T00:30:00Z", and a closing null, so it fits.
    // If it did not, strftime would leave the contents undefined.
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return out;
}

// Times are built from local wall-clock values and converted to UTC, so the expected labels hold
// in whatever time zone the test runs.
TEST(TaskRules, CommentTimesCompareLocalCalendarDates)
{
    auto now = *ui::kit::parse_timestamp(utc_text_of_local(2024, 5, 1, 0, 30));
    EXPECT_EQ(tasks::comment_time_label(utc_text_of_local(2024, 5, 1, 0, 5), now), "00:05");
    // Twenty-six minutes earlier, but yesterday on the local calendar.
    EXPECT_EQ(tasks::comment_time_label(utc_text_of_local(2024, 4, 30, 23, 59), now), "30 Apr");
    // Another date gives the day without a leading zero and the month, with no year even when the
    // year differs.
    EXPECT_EQ(tasks::comment_time_label(utc_text_of_local(2023, 12, 3, 9, 0), now), "3 Dec");
    // A text that cannot be parsed gives an empty label.
    EXPECT_EQ(tasks::comment_time_label("yesterday", now), "");
}

TEST(TaskRules, PickerMatchesNamesOnly)
{
    TaskViewer viewer;
    viewer.people = { { "db-1", "Alice" }, { "db-2", "Bob Lane" }, { "db-3", "\u00c9milie" } };
    // Matches come back as pointers to people; their names are copied out so that the results can
    // be compared by value.
    auto names = [&](std::string_view search) {
        std::vector<std::string> out;
        for (auto const* p : tasks::picker_matches(viewer, search))
            out.push_back(p->second);
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(""), (Names { "Alice", "Bob Lane", "\u00c9milie" }));
    // A search of nothing but spaces is trimmed to empty and so lists everybody.
    EXPECT_EQ(names("   "), names(""));
    // The search is trimmed, ignores case and may match in the middle of a name.
    EXPECT_EQ(names(" LANE "), (Names { "Bob Lane" }));
    EXPECT_EQ(names("\u00c9MI"), (Names { "\u00c9milie" }));
    // Alice's key contains this text, but keys are not searched.
    EXPECT_EQ(names("db-1"), Names {});
}

TEST(TaskRules, MetaPartsAndAssignment)
{
    TaskViewer viewer;
    viewer.people = { { "db-2", "Bob" } };
    auto t = task(1, "x");
    EXPECT_TRUE(tasks::meta_parts(viewer, t).empty());
    // A negative count is treated like zero and adds no part.
    t.comment_count = -3;
    EXPECT_TRUE(tasks::meta_parts(viewer, t).empty());
    t.assignee_id = "db-2";
    t.assignee_name = "Robert";
    t.comment_count = 1;
    // The assignee comes before the comments, under the listed name and not the stored "Robert".
    // One comment takes the singular.
    EXPECT_EQ(tasks::meta_parts(viewer, t), (std::vector<std::string> { "@Bob", "1 comment" }));
    t.assignee_id = "db-404";
    t.assignee_name.reset();
    t.comment_count = 12;
    EXPECT_EQ(tasks::meta_parts(viewer, t), (std::vector<std::string> { "@someone", "12 comments" }));

    auto unassigned = task(2, "y");
    EXPECT_EQ(tasks::assignee_chip_text(viewer, unassigned), "Assign");
    // An empty assignee means the same as none, both for the chip and when looking for a change.
    unassigned.assignee_id = "";
    EXPECT_EQ(tasks::assignee_chip_text(viewer, unassigned), "Assign");
    // Choosing what is already set gives no change, so there is nothing to send.
    EXPECT_FALSE(tasks::assignment_change(unassigned, std::string("")));
    EXPECT_FALSE(tasks::assignment_change(unassigned, std::nullopt));
    auto to_bob = tasks::assignment_change(unassigned, std::string("db-2"));
    ASSERT_TRUE(to_bob);
    EXPECT_EQ(to_bob->assignee, "db-2");
    auto assigned = task(3, "z");
    assigned.assignee_id = "db-2";
    EXPECT_FALSE(tasks::assignment_change(assigned, std::string("db-2")));
    // Clearing an assignee is a real change, carried as an empty text; the result must therefore
    // be tested for presence, not for an empty assignee.
    auto cleared = tasks::assignment_change(assigned, std::string(""));
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->assignee, "");
    EXPECT_EQ(cleared->item_id, 3);
}

// A list that is absent counts as deleted once it was removed, or once a reload that followed a
// request for it came back without it. Until then the card stays at Loading.
TEST(TaskRules, CardSaysDeletedOnlyForListsKnownGone)
{
    app::TaskPanelState state;
    state.reset_for_room(room);
    EXPECT_EQ(tasks::card_state(state, room, 5), tasks::CardState::Loading);
    state.replace_lists(room, { task_list(5, "Five", {}) });
    EXPECT_EQ(tasks::card_state(state, room, 5), tasks::CardState::Shown);
    // A list posted after the room's lists arrived is not deleted yet.
    EXPECT_EQ(tasks::card_state(state, room, 6), tasks::CardState::Loading);
    // The request is noted before the reload. The same reload without this line would leave list 6
    // at Loading, as above.
    state.lists_asked.insert(6);
    state.replace_lists(room, { task_list(5, "Five", {}) });
    EXPECT_EQ(tasks::card_state(state, room, 6), tasks::CardState::Deleted) << "the reload did not have it";
    // Removal is proof by itself: list 5 was never put in lists_asked and still becomes Deleted.
    state.remove_list(room, 5);
    EXPECT_EQ(tasks::card_state(state, room, 5), tasks::CardState::Deleted);
    // A list that comes back overrides its earlier removal.
    state.upsert_list(room, task_list(5, "Five again", {}));
    EXPECT_EQ(tasks::card_state(state, room, 5), tasks::CardState::Shown);
}

}

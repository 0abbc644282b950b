/*
 * Drives TaskPanelState directly, without an app or a network. A room is picked with
 * reset_for_room(), replace_lists() brings its full answer, and upsert_list() and remove_list()
 * then change single lists; calls that name another room are ignored. The tests also follow what
 * must move along with a change: the revision counter, open edits and confirmations, and the
 * loaded comments.
 */
#include "app/task_panel.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Each item gets the id of its list, so list(10, 1, { 100, 101 }) holds two items that both point
// back to list 10. Other fields keep their defaults.
records::TaskList list(std::int32_t id, std::int32_t room, std::vector<std::int32_t> items)
{
    records::TaskList l;
    l.id = id;
    l.room_id = room;
    for (auto item : items) {
        records::TaskItem i;
        i.id = item;
        i.list_id = id;
        l.items.push_back(i);
    }
    return l;
}

records::TaskComment comment(std::int32_t id, std::int32_t item)
{
    records::TaskComment c;
    c.id = id;
    c.item_id = item;
    return c;
}

TEST(TaskPanel, ListsChangeOnlyForTheLoadedRoom)
{
    TaskPanelState state;
    // No room has been picked yet, so even a well-formed list is dropped.
    state.upsert_list(1, list(10, 1, {}));
    EXPECT_TRUE(state.lists.empty());

    state.reset_for_room(1);
    state.replace_lists(1, { list(10, 1, { 100 }), list(11, 1, { 110 }) });
    EXPECT_EQ(state.lists.size(), 2u);
    state.upsert_list(2, list(12, 2, {}));
    // List 10 does exist, but in room 1. The room is checked as well as the list id, so nothing is
    // removed.
    state.remove_list(2, 10);
    EXPECT_EQ(state.lists.size(), 2u);

    // Id 11 is known, so the list is replaced where it stands: still two lists, with item 110 at
    // index 1 giving way to 111. The unknown id 12 further down is added as a third.
    state.upsert_list(1, list(11, 1, { 111 }));
    ASSERT_EQ(state.lists.size(), 2u);
    EXPECT_EQ(state.lists[1].items[0].id, 111);
    state.upsert_list(1, list(12, 1, {}));
    EXPECT_EQ(state.lists.size(), 3u);

    // Lists for another room are discarded and leave the room's lists as
    // they were; only the room's own answer counts as loaded.
    EXPECT_EQ(state.loaded_room, std::optional<std::int32_t>(1));
    state.replace_lists(5, { list(50, 5, {}) });
    EXPECT_EQ(state.lists.size(), 3u);
    EXPECT_EQ(state.loaded_room, std::optional<std::int32_t>(1));
}

TEST(TaskPanel, EveryChangeOfTheListsIsCounted)
{
    TaskPanelState state;
    state.reset_for_room(1);
    auto seen = state.lists_revision;
    // Moves its own baseline on every call, so each check covers just the steps since the previous
    // one.
    auto changed = [&] {
        bool moved = state.lists_revision != seen;
        seen = state.lists_revision;
        return moved;
    };
    state.replace_lists(1, { list(10, 1, { 100 }) });
    EXPECT_TRUE(changed());
    state.upsert_list(1, list(10, 1, { 100, 101 }));
    EXPECT_TRUE(changed());
    state.replace_lists(2, {});
    state.upsert_list(2, list(20, 2, {}));
    EXPECT_FALSE(changed()) << "another room's lists change nothing";
    state.remove_list(1, 10);
    EXPECT_TRUE(changed());
    // A new room never reads as the lists of the old one.
    state.reset_for_room(2);
    // The lists were already empty after the removal, yet the revision moves, so it follows the
    // change of room and not only the contents.
    EXPECT_TRUE(changed());
}

TEST(TaskPanel, ListsCountAsLoadedOnlyAfterTheRoomsAnswer)
{
    TaskPanelState state;
    state.reset_for_room(4);
    EXPECT_FALSE(state.loaded_room.has_value());
    state.upsert_list(4, list(40, 4, {}));
    EXPECT_FALSE(state.loaded_room.has_value());
    // An empty answer still counts, which tells a room without lists from one whose answer has not
    // come.
    state.replace_lists(4, {});
    EXPECT_EQ(state.loaded_room, std::optional<std::int32_t>(4));
}

TEST(TaskPanel, UpsertDropsMarksOfVanishedItems)
{
    TaskPanelState state;
    state.reset_for_room(1);
    state.replace_lists(1, { list(10, 1, { 100, 101 }) });
    state.set_comments(100, {});
    state.set_comments(101, {});
    state.expanded = { 100, 101 };
    state.stuck_note = std::pair { 101, std::string("waiting") };
    state.editing = std::pair { 100, std::string("edit") };
    state.comment_inputs[101] = "half a comment";
    // List 10 comes back without item 101. The expansion and the note on 101 go, while the edit on
    // 100 stays because its item is still there.
    state.upsert_list(1, list(10, 1, { 100 }));
    EXPECT_EQ(state.expanded, (std::set<std::int32_t> { 100 }));
    EXPECT_FALSE(state.stuck_note.has_value());
    EXPECT_TRUE(state.editing.has_value());
    // Loaded comments and typed texts of the vanished task stay.
    EXPECT_TRUE(state.comments.contains(101));
    EXPECT_EQ(state.comment_inputs[101], "half a comment");

    // The marks now swap items, and 101 was gone before this upsert. Its edit is dropped all the
    // same, so marks are held against the items that remain, not only against those the call
    // itself removes.
    state.editing = std::pair { 101, std::string("gone") };
    state.stuck_note = std::pair { 100, std::string("kept") };
    state.upsert_list(1, list(10, 1, { 100 }));
    EXPECT_FALSE(state.editing.has_value());
    EXPECT_TRUE(state.stuck_note.has_value());
}

TEST(TaskPanel, RemovingAListClosesItsRenameRowAndConfirmation)
{
    TaskPanelState state;
    state.reset_for_room(1);
    state.replace_lists(1, { list(10, 1, {}), list(11, 1, {}) });
    // Both marks name list 10, so removing list 11 has to leave them open.
    state.renaming = std::pair { 10, std::string("new title") };
    state.confirm_delete_list = 10;
    state.remove_list(1, 11);
    EXPECT_TRUE(state.renaming && state.confirm_delete_list);
    state.remove_list(1, 10);
    EXPECT_TRUE(state.lists.empty());
    EXPECT_FALSE(state.renaming || state.confirm_delete_list);
}

TEST(TaskPanel, CommentsOnlyForLoadedItemsAndOnce)
{
    TaskPanelState state;
    // Without loaded comments the new one is dropped and no entry is made; otherwise a single
    // comment would pass for the full set.
    state.add_comment(comment(1, 100));
    EXPECT_FALSE(state.comments.contains(100));

    state.comments_loading.insert(100);
    state.set_comments(100, { comment(1, 100) });
    EXPECT_FALSE(state.comments_loading.contains(100));
    // Comment 1 is already there from the loaded set, so its second arrival is ignored; with
    // comment 2 the total is 2, not 3.
    state.add_comment(comment(1, 100));
    state.add_comment(comment(2, 100));
    ASSERT_EQ(state.comments[100].size(), 2u);

    state.confirm_delete_comment = 2;
    state.remove_comment(100, 2);
    EXPECT_EQ(state.comments[100].size(), 1u);
    EXPECT_FALSE(state.confirm_delete_comment.has_value());

    // The confirmation closes even when the task's comments are not loaded.
    state.confirm_delete_comment = 9;
    state.remove_comment(777, 9);
    EXPECT_FALSE(state.confirm_delete_comment.has_value());

    // A fresh room forgets everything.
    state.reset_for_room(3);
    EXPECT_TRUE(state.comments.empty());
    auto before = state.lists_revision;
    // Compares the whole state with a fresh one in which just the room and the revision are set.
    // The revision is carried over because a reset does not turn it back; any other field that
    // kept an old value fails here.
    EXPECT_EQ(state, [&] {
        TaskPanelState fresh;
        fresh.room = 3;
        fresh.lists_revision = before;
        return fresh;
    }());
}

}
}

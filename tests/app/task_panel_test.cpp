#include "app/task_panel.h"

#include <gtest/gtest.h>

namespace app {
namespace {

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
    state.upsert_list(1, list(10, 1, {}));
    EXPECT_TRUE(state.lists.empty());

    state.reset_for_room(1);
    state.replace_lists(1, { list(10, 1, { 100 }), list(11, 1, { 110 }) });
    EXPECT_EQ(state.lists.size(), 2u);
    state.upsert_list(2, list(12, 2, {}));
    state.remove_list(2, 10);
    EXPECT_EQ(state.lists.size(), 2u);

    state.upsert_list(1, list(11, 1, { 111 }));
    ASSERT_EQ(state.lists.size(), 2u);
    EXPECT_EQ(state.lists[1].items[0].id, 111);
    state.upsert_list(1, list(12, 1, {}));
    EXPECT_EQ(state.lists.size(), 3u);

    // Lists for another room are dropped.
    state.replace_lists(5, { list(50, 5, {}) });
    EXPECT_TRUE(state.lists.empty());
}

TEST(TaskPanel, UpsertDropsMarksOfVanishedItems)
{
    TaskPanelState state;
    state.reset_for_room(1);
    state.replace_lists(1, { list(10, 1, { 100, 101 }) });
    state.set_comments(100, {});
    state.set_comments(101, {});
    state.stuck_note_drafts[101] = "waiting";
    state.edit_drafts[100] = "edit";
    state.upsert_list(1, list(10, 1, { 100 }));
    EXPECT_EQ(state.comments_shown, (std::set<std::int32_t> { 100 }));
    EXPECT_FALSE(state.stuck_note_drafts.contains(101));
    EXPECT_TRUE(state.edit_drafts.contains(100));
}

TEST(TaskPanel, RemovingTheFocusedListClearsItsDrafts)
{
    TaskPanelState state;
    state.reset_for_room(1);
    state.replace_lists(1, { list(10, 1, {}), list(11, 1, {}) });
    state.focused_list = 10;
    state.rename_draft = "new title";
    state.remove_list(1, 11);
    EXPECT_EQ(state.focused_list, std::optional<std::int32_t>(10));
    state.remove_list(1, 10);
    EXPECT_TRUE(state.lists.empty());
    EXPECT_FALSE(state.focused_list || state.rename_draft);
}

TEST(TaskPanel, CommentsOnlyForLoadedItemsAndOnce)
{
    TaskPanelState state;
    state.add_comment(comment(1, 100));
    EXPECT_FALSE(state.comments.contains(100));

    state.set_comments(100, { comment(1, 100) });
    EXPECT_TRUE(state.comments_shown.contains(100));
    state.add_comment(comment(1, 100));
    state.add_comment(comment(2, 100));
    ASSERT_EQ(state.comments[100].size(), 2u);

    state.pending_comment_deletion = std::pair { 100, 2 };
    state.remove_comment(100, 2);
    EXPECT_EQ(state.comments[100].size(), 1u);
    EXPECT_FALSE(state.pending_comment_deletion.has_value());

    // A fresh room forgets everything.
    state.reset_for_room(3);
    EXPECT_TRUE(state.comments.empty());
    EXPECT_TRUE(state.comments_shown.empty());
    EXPECT_EQ(state.room_id, std::optional<std::int32_t>(3));
}

}
}

/*
 * Applies reported changes to the task lists and comments of one room and drops interface state
 * whose record has gone. The list operations compare the room id they are given with `room` and
 * ignore another room's data, so reset_for_room has to run before lists can be stored. Comment
 * operations are keyed by item id alone. Each stored change of the lists raises lists_revision.
 */
#include "app/task_panel.h"

#include <algorithm>
#include <unordered_set>

namespace app {

void TaskPanelState::reset_for_room(std::int32_t room_id)
{
    // Read before the assignment below wipes it: a view that cached revision 7 must see 8 after
    // the room change, not 0 again.
    auto revision = lists_revision + 1;
    *this = TaskPanelState {};
    room = room_id;
    lists_revision = revision;
}

void TaskPanelState::replace_lists(std::int32_t room_id, std::vector<records::TaskList> new_lists)
{
    if (room != room_id)
        return;
    std::set<std::int32_t> now;
    for (auto const& list : new_lists)
        now.insert(list.id);
    auto vanish = [&](std::int32_t id) {
        if (!now.contains(id))
            gone_lists.insert(id);
    };
    for (auto const& list : lists)
        vanish(list.id);
    // An id asked for by a card need not have been in `lists`, so the pass above can miss it. With
    // lists 1 and 2, asked 5 and new lists 2 and 3, ids 1 and 5 become gone.
    for (auto id : lists_asked)
        vanish(id);
    for (auto id : now)
        gone_lists.erase(id);
    lists_asked.clear();
    lists = std::move(new_lists);
    loaded_room = room_id;
    ++lists_revision;
}

void TaskPanelState::upsert_list(std::int32_t room_id, records::TaskList list)
{
    if (room != room_id)
        return;
    gone_lists.erase(list.id);
    auto found = std::find_if(lists.begin(), lists.end(), [&](auto const& existing) { return existing.id == list.id; });
    if (found != lists.end())
        *found = std::move(list);
    else
        lists.push_back(std::move(list));
    ++lists_revision;
    // Has to follow the store above, because the surviving task ids are collected from `lists`.
    close_editors_of_missing_items();
}

void TaskPanelState::remove_list(std::int32_t room_id, std::int32_t list_id)
{
    if (room != room_id)
        return;
    std::erase_if(lists, [&](auto const& list) { return list.id == list_id; });
    gone_lists.insert(list_id);
    ++lists_revision;
    if (confirm_delete_list == list_id)
        confirm_delete_list.reset();
    if (renaming && renaming->first == list_id)
        renaming.reset();
}

void TaskPanelState::set_comments(std::int32_t item_id, std::vector<records::TaskComment> item_comments)
{
    // An empty result still creates an entry, which marks the task as loaded and lets add_comment
    // append to it.
    comments_loading.erase(item_id);
    comments[item_id] = std::move(item_comments);
}

void TaskPanelState::add_comment(records::TaskComment comment)
{
    // Looked up with find, since operator[] would create an entry and make one comment pass for
    // the task's full set.
    auto found = comments.find(comment.item_id);
    if (found == comments.end())
        return;
    auto& list = found->second;
    if (std::any_of(list.begin(), list.end(), [&](auto const& existing) { return existing.id == comment.id; }))
        return;
    list.push_back(std::move(comment));
}

void TaskPanelState::remove_comment(std::int32_t item_id, std::int32_t comment_id)
{
    auto found = comments.find(item_id);
    if (found != comments.end())
        std::erase_if(found->second, [&](auto const& comment) { return comment.id == comment_id; });
    if (confirm_delete_comment == comment_id)
        confirm_delete_comment.reset();
}

// The pointer leads into `lists`, so it must not be kept across a change of the lists.
records::TaskItem const* TaskPanelState::find_item(std::int32_t item_id) const
{
    for (auto const& list : lists) {
        for (auto const& item : list.items) {
            if (item.id == item_id)
                return &item;
        }
    }
    return nullptr;
}

records::TaskList const* TaskPanelState::find_list(std::int32_t list_id) const
{
    for (auto const& list : lists) {
        if (list.id == list_id)
            return &list;
    }
    return nullptr;
}

void TaskPanelState::close_editors_of_missing_items()
{
    std::unordered_set<std::int32_t> items;
    for (auto const& list : lists) {
        for (auto const& item : list.items)
            items.insert(item.id);
    }
    std::erase_if(expanded, [&](std::int32_t id) { return !items.contains(id); });
    if (stuck_note && !items.contains(stuck_note->first))
        stuck_note.reset();
    if (editing && !items.contains(editing->first))
        editing.reset();
}

}

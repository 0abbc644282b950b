#include "app/task_panel.h"

#include <algorithm>
#include <unordered_set>

namespace app {

void TaskPanelState::reset_for_room(std::int32_t room)
{
    *this = TaskPanelState {};
    room_id = room;
}

void TaskPanelState::replace_lists(std::int32_t room, std::vector<records::TaskList> new_lists)
{
    if (has_loaded(room))
        lists = std::move(new_lists);
    else
        lists.clear();
}

void TaskPanelState::upsert_list(std::int32_t room, records::TaskList list)
{
    if (!has_loaded(room))
        return;
    auto found = std::find_if(lists.begin(), lists.end(), [&](auto const& existing) { return existing.id == list.id; });
    if (found != lists.end())
        *found = std::move(list);
    else
        lists.push_back(std::move(list));
    drop_marks_of_missing_items();
}

void TaskPanelState::remove_list(std::int32_t room, std::int32_t list_id)
{
    if (!has_loaded(room))
        return;
    std::erase_if(lists, [&](auto const& list) { return list.id == list_id; });
    if (focused_list == list_id) {
        focused_list.reset();
        rename_draft.reset();
    }
}

void TaskPanelState::set_comments(std::int32_t item_id, std::vector<records::TaskComment> item_comments)
{
    comments_loading.erase(item_id);
    comments[item_id] = std::move(item_comments);
    comments_shown.insert(item_id);
}

void TaskPanelState::add_comment(records::TaskComment comment)
{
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
    if (pending_comment_deletion && pending_comment_deletion->second == comment_id)
        pending_comment_deletion.reset();
}

void TaskPanelState::drop_marks_of_missing_items()
{
    std::unordered_set<std::int32_t> items;
    for (auto const& list : lists) {
        for (auto const& item : list.items)
            items.insert(item.id);
    }
    auto missing = [&](std::int32_t id) { return !items.contains(id); };
    std::erase_if(comments_shown, missing);
    std::erase_if(stuck_note_drafts, [&](auto const& entry) { return missing(entry.first); });
    std::erase_if(edit_drafts, [&](auto const& entry) { return missing(entry.first); });
}

}

#pragma once

// The task lists of the joined room as the App keeps them: which room is
// loaded, its lists, and the comments loaded per task item, together with the
// drafts and marks the task views keep between frames. The App changes it
// only through the methods below, when the service reports task changes; the
// task views own the draft fields.

#include "records/task.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

struct TaskPanelState {
    // The room whose lists are loaded; none until reset_for_room.
    std::optional<std::int32_t> room_id;
    std::vector<records::TaskList> lists;
    // Comments loaded per task item id.
    std::map<std::int32_t, std::vector<records::TaskComment>> comments;
    // Items whose comments are shown.
    std::set<std::int32_t> comments_shown;

    // View drafts and marks.
    std::optional<std::int32_t> focused_list;
    std::optional<std::string> rename_draft;
    std::map<std::int32_t, std::string> stuck_note_drafts;
    std::map<std::int32_t, std::string> edit_drafts;
    // (item id, comment id) awaiting the user's confirmation to delete.
    std::optional<std::pair<std::int32_t, std::int32_t>> pending_comment_deletion;

    // Replaces the whole state with a fresh one loaded for the room.
    void reset_for_room(std::int32_t room);
    // For the loaded room: all lists replaced; for another room: dropped.
    void replace_lists(std::int32_t room, std::vector<records::TaskList> new_lists);
    // For the loaded room: the list with the same id replaced in place, else
    // appended; marks and drafts of items that no longer exist are dropped.
    void upsert_list(std::int32_t room, records::TaskList list);
    // For the loaded room: removes the list(s) with that id.
    void remove_list(std::int32_t room, std::int32_t list_id);
    void set_comments(std::int32_t item_id, std::vector<records::TaskComment> item_comments);
    // Nothing when the item's comments were never loaded or the comment is
    // already there.
    void add_comment(records::TaskComment comment);
    void remove_comment(std::int32_t item_id, std::int32_t comment_id);

    bool has_loaded(std::int32_t room) const { return room_id == room; }

private:
    void drop_marks_of_missing_items();

    friend bool operator==(TaskPanelState const&, TaskPanelState const&) = default;
};

}

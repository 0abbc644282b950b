#pragma once

// The task lists of the joined room as the App keeps them: which room they
// belong to, its lists, the comments loaded per task, and the small pieces
// of interface state the task widgets share between frames (open editors,
// confirmations, typed texts, the one focus hand-over). The App changes the
// data only through the operations below, when the service reports task
// changes; the task widgets set the interface fields themselves.

#include "records/task.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace app {

// The "New list" form's two texts.
struct NewListForm {
    std::string title;
    std::string items;

    friend bool operator==(NewListForm const&, NewListForm const&) = default;
};

// A text field named by its fixed text and, for per-record fields, the
// record's id; the views turn it into the field's widget id.
struct FocusTarget {
    std::string name;
    std::optional<std::int32_t> record;

    friend bool operator==(FocusTarget const&, FocusTarget const&) = default;
};

struct TaskPanelState {
    // The room's lists in the order received; new lists are appended.
    std::vector<records::TaskList> lists;
    // The assignee picker's search text, one for every task.
    std::string assignee_search;
    std::optional<NewListForm> new_list;
    // (item id, note) of the open stuck-note editor.
    std::optional<std::pair<std::int32_t, std::string>> stuck_note;
    // (item id, text) of the open edit row.
    std::optional<std::pair<std::int32_t, std::string>> editing;
    // (list id, title) of the open rename row.
    std::optional<std::pair<std::int32_t, std::string>> renaming;
    // The room this state belongs to; none before the first room.
    std::optional<std::int32_t> room;
    // The room whose complete set of lists has arrived.
    std::optional<std::int32_t> loaded_room;
    std::optional<std::int32_t> confirm_delete_list;
    std::optional<std::int32_t> confirm_delete_item;
    std::optional<std::int32_t> confirm_delete_comment;
    // A list to bring into view the next time the Tasks section is drawn.
    std::optional<std::int32_t> open_list;
    // Tasks whose detail area is open.
    std::set<std::int32_t> expanded;
    // Comments per task; an entry exists once the task's comments arrived.
    std::map<std::int32_t, std::vector<records::TaskComment>> comments;
    // Tasks whose comments were asked for and have not arrived.
    std::set<std::int32_t> comments_loading;
    // Each list's add-task text and each task's comment composer text.
    std::map<std::int32_t, std::string> add_texts;
    std::map<std::int32_t, std::string> comment_inputs;
    // The text field that takes the keyboard focus the next time it is drawn.
    std::optional<FocusTarget> focus_request;
    // Lists the service reported deleted, or that a reload no longer had: a
    // timeline card says so only for these, since its message may arrive
    // before the list itself.
    std::set<std::int32_t> gone_lists;
    // Lists a timeline card did not find and asked the room's lists for.
    std::set<std::int32_t> lists_asked;
    // The room whose lists could not be loaded: its cards stop waiting for
    // them until the room is opened again.
    std::optional<std::int32_t> failed_room;
    // Counts every change of `lists` (also across rooms), so that views can
    // keep what they derive from the lists until the next change.
    std::uint64_t lists_revision { 0 };

    // Everything is dropped; the state then belongs to the room.
    void reset_for_room(std::int32_t room_id);
    // For this state's room: the lists are replaced and count as loaded;
    // lists of another room are discarded.
    void replace_lists(std::int32_t room_id, std::vector<records::TaskList> new_lists);
    // For this state's room: the list with the same id is replaced in place,
    // else appended; expansions and editors of tasks that no longer exist
    // are closed.
    void upsert_list(std::int32_t room_id, records::TaskList list);
    // For this state's room: removes the list(s) with that id and closes its
    // rename row and delete confirmation.
    void remove_list(std::int32_t room_id, std::int32_t list_id);
    void set_comments(std::int32_t item_id, std::vector<records::TaskComment> item_comments);
    // Nothing when the task's comments were never loaded or the comment is
    // already there.
    void add_comment(records::TaskComment comment);
    void remove_comment(std::int32_t item_id, std::int32_t comment_id);

    // The first task with that id, scanning the lists in order.
    records::TaskItem const* find_item(std::int32_t item_id) const;
    records::TaskList const* find_list(std::int32_t list_id) const;

private:
    void close_editors_of_missing_items();

    friend bool operator==(TaskPanelState const&, TaskPanelState const&) = default;
};

}

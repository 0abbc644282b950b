/*
 * Carries out what the widgets of one frame asked for. apply_actions visits the actions in order
 * with Apply, which sends a request for most of them and changes the panel's local state for a
 * few. The handlers read the panel through the App, so its state has to be in place there before
 * apply_actions is called.
 */
#include "views/tasks/task_action.h"

#include "app/text.h"

namespace tasks {
namespace {

namespace rest = net::rest;

// The App's task fields, read in one place.
app::TaskPanelState& panel(app::App& app) { return app.account.tasks; }
bool& tasks_open(app::App& app) { return app.account.tasks_open; }

void send(app::App& app, net::RestRequest request) { app.send(app::Rest { std::move(request) }); }

std::string trimmed(std::string_view text) { return std::string(app::trim(text)); }

void update(app::App& app, std::int32_t item_id, json::JsonValue::Object patch)
{
    send(app, rest::UpdateTaskItem { item_id, json::JsonValue::object(std::move(patch)) });
}

// Has one overload for each alternative of TaskAction; std::visit does not compile if one is
// missing. The handlers take the actions by mutable reference and may move their strings out, so
// an action is used up once applied.
struct Apply {
    app::App& app;
    std::int32_t room_id;

    void operator()(action::ToggleDone& a)
    {
        // The new status comes from the task as the App holds it now, not as it was drawn; a task
        // that is gone is skipped.
        auto const* item = panel(app).find_item(a.item_id);
        if (!item)
            return;
        update(app, a.item_id, { { "status", item->status == "done" ? "open" : "done" } });
    }
    void operator()(action::SetStatus& a) { update(app, a.item_id, { { "status", std::move(a.status) } }); }
    void operator()(action::MarkStuck& a)
    {
        update(app, a.item_id, { { "status", "blocked" }, { "note", trimmed(a.note) } });
        // The service records the change as an activity entry among the
        // comments; reload them when they are shown.
        auto& state = panel(app);
        if (state.comments.contains(a.item_id)) {
            // Sent even when a load is already marked as running, since that one may be answered
            // without the new entry.
            state.comments_loading.insert(a.item_id);
            send(app, rest::LoadTaskComments { a.item_id });
        }
    }
    void operator()(action::SetAssignee& a) { update(app, a.item_id, { { "assignee_id", std::move(a.assignee) } }); }
    void operator()(action::EditText& a) { update(app, a.item_id, { { "text", trimmed(a.text) } }); }
    void operator()(action::DeleteItem& a) { send(app, rest::DeleteTaskItem { a.item_id }); }
    void operator()(action::AddComment& a) { send(app, rest::AddTaskComment { a.item_id, trimmed(a.body) }); }
    void operator()(action::DeleteComment& a) { send(app, rest::DeleteTaskComment { a.item_id, a.comment_id }); }
    void operator()(action::LoadComments& a)
    {
        // insert reports true only when the id was not in the set, so no second request goes out
        // while the first is still marked as loading.
        if (panel(app).comments_loading.insert(a.item_id).second)
            send(app, rest::LoadTaskComments { a.item_id });
    }
    void operator()(action::CreateList& a)
    {
        send(app, rest::CreateTaskList { room_id, std::move(a.title), std::move(a.items) });
    }
    void operator()(action::RenameList& a) { send(app, rest::RenameTaskList { a.list_id, trimmed(a.title) }); }
    void operator()(action::DeleteList& a) { send(app, rest::DeleteTaskList { room_id, a.list_id }); }
    void operator()(action::AddItem& a) { send(app, rest::AddTaskItem { a.list_id, trimmed(a.text) }); }
    void operator()(action::OpenList& a)
    {
        tasks_open(app) = true;
        // room_tasks takes this value out and scrolls to the list when it next draws.
        panel(app).open_list = a.list_id;
    }
};

}

void apply_actions(app::App& app, std::int32_t room_id, std::vector<TaskAction> actions)
{
    Apply apply { app, room_id };
    for (auto& a : actions)
        std::visit(apply, a);
}

}

#pragma once

#include <functional>

// The top bar of an open room: Back, the room's name, the live session's
// status dot (with a short text in the wide layout) and the toolbar that
// opens the details sections, the private-messages popup, the invite dialog
// and the Room options menu.

#include "app/app.h"
#include "ui/core/color.h"
#include "ui/core/frame.h"
#include "ui/core/ui.h"

#include <cstdint>
#include <optional>
#include <string>

namespace chat {

// What the header knows of a room, from the room list or, for a room not
// (or no longer) listed, the defaults of a member without rights.
struct RoomFacts {
    std::string name;
    bool is_private { false };
    bool member { true };
    bool owner { false };
    bool may_delete { false };
    bool may_manage { false };
};
RoomFacts room_facts(app::App const& app, std::int32_t room_id);

// The compact header moves Pinned, Shared files and Search into the options
// menu and hides Invite: always when narrow, else when the row is too
// narrow for the name (at most 200 counted) and the toolbar.
bool compact_header(bool narrow, float name_width, float row_width);

// The dot, its tooltip and the status text (wide only) for the session.
struct HeaderStatus {
    ui::Color dot;
    std::optional<std::string> tooltip;
    std::optional<std::string> label;
    // Seconds until the status must be drawn again; none when it cannot
    // change by itself.
    std::optional<double> repaint_after;
};
struct SessionFacts {
    app::ConnectionState state { app::ConnectionState::Offline };
    std::uint32_t attempts { 0 };
    // Whole seconds since the last sign of life; none without one.
    std::optional<std::int64_t> alive_ago;
    std::optional<std::string> reason;
    // The GUI clock, for the blink.
    double time { 0 };
};
HeaderStatus header_status(SessionFacts const& session);
SessionFacts session_facts(app::App const& app, double gui_time);

// (online, total) of the Members button.
struct MemberCount {
    std::size_t online { 0 };
    std::size_t total { 0 };
};
MemberCount member_count(app::App const& app);

struct TaskCount {
    std::size_t done { 0 };
    std::size_t blocked { 0 };
    std::size_t total { 0 };
};
TaskCount task_count(app::TaskPanelState const& tasks);

void room_header(app::App& app, ui::Ui& ui, std::int32_t room_id);
void room_header_row(app::App& app, ui::Ui& ui, std::int32_t room_id);
void room_header_bar(app::App& app, ui::Ui& ui, RoomFacts const& room, std::int32_t room_id, bool compact);
void room_toolbar(app::App& app, ui::Ui& ui, RoomFacts const& room, std::int32_t room_id, bool compact);

// The 34-point Back button of both headers; true when clicked.
bool back_button(ui::Ui& ui);

// The frame of the chat view's popup menus.
ui::Frame chat_popup_frame();

// A popup menu of the chat view under its button: the button opens and
// closes it; while it is open any other click, on a row, elsewhere in the
// popup or outside it, closes it once the click has been handled.
void chat_popup(ui::Ui& ui, ui::Id id, ui::Response const& button, std::function<void(ui::Ui&)> const& content);

// Flips the Shared files section; opening it asks for the room's files.
void toggle_files(app::App& app, std::int32_t room_id);

}

namespace ui {
// The rows of the Room options popup.
void room_options_menu(app::App& app, Ui& ui, chat::RoomFacts const& room, std::int32_t room_id, bool compact);
}

// The conversation frame: a room and a private conversation with their
// headers, the reconnect bar, and each confirmation dialog.

#include "tour/tour.h"

#include <gtest/gtest.h>

namespace tour {
namespace {

// Base state of a room scene, with enough members, pins and tasks for the header to have something
// to count. Signing in comes first, since the rest is laid over the demo account.
void in_room(app::App& app, std::int32_t room_id)
{
    demo::signed_in(app);
    app.conversation.open_chat = app::ChatTarget::room(room_id);
    app.account.joined_room = room_id;
    // Read from the app's clock rather than the system's, so the value agrees with the time the
    // app itself sees.
    app.account.server_alive_at = app.clock().now();
    for (std::int32_t i = 1; i <= 6; ++i) {
        records::MemberInfo m;
        m.id = i;
        m.name = "Member " + std::to_string(i);
        // Even ids are online, which makes three of the six members: 2, 4 and 6.
        m.online = i % 2 == 0;
        app.account.room_members.push_back(m);
    }
    app.account.pinned_ids = { "m-1", "m-2" };
    records::TaskList list;
    list.id = 1;
    for (int i = 0; i < 5; ++i) {
        records::TaskItem item;
        item.id = i + 1;
        // Items 0 and 1 are done, item 2 is blocked, and items 3 and 4 are open, so two of five
        // are finished.
        item.status = i < 2 ? "done" : i == 2 ? "blocked" : "open";
        list.items.push_back(item);
    }
    app.account.tasks.lists = { list };
    app.account.messaged_peers = { "db-3" };
}

// The contact's user_id 2 corresponds to the chat key "db-2"; its id 7 is a different number and
// must not be mixed up with it.
void in_private(app::App& app)
{
    demo::signed_in(app);
    app.conversation.open_chat = app::ChatTarget::private_chat("db-2");
    records::ContactRow bob;
    bob.id = 7;
    bob.user_id = 2;
    bob.name = "Bob Stone";
    bob.username = "bob";
    bob.status = "accepted";
    app.account.contacts = { bob };
}

TEST(Tour, ChatFrame)
{
    shoot({ "chat-room", [](app::App& app) { in_room(app, 1); } });
    shoot({ "chat-room-private", [](app::App& app) {
               in_room(app, 3);
               // Picks the room by position, not by id. The demo data must hold at least three
               // rooms, with room 3 in third place, for the flag to reach the open room.
               app.account.rooms[2].can_manage = true;
           } });
    shoot({ "chat-private", [](app::App& app) { in_private(app); } });
    // Disconnected, after ten attempts and with a reason. The state is set after in_room, which
    // prepares a live connection.
    shoot({ "chat-reconnect-bar", [](app::App& app) {
               in_room(app, 1);
               app.account.connection_state = app::ConnectionState::Disconnected;
               app.account.reconnect_count = 10;
               app.account.disconnect_reason = "connection refused";
           } });
    // The room header tells the attempts; the private header has no status.
    shoot({ "chat-reconnecting", [](app::App& app) {
               in_room(app, 1);
               app.account.connection_state = app::ConnectionState::Connecting;
               app.account.reconnect_count = 3;
           } });
    // Still Connecting, as in the scene above, but with 12 attempts instead of 3; the count is
    // what sets the two apart.
    shoot({ "chat-private-reconnect-bar", [](app::App& app) {
               in_private(app);
               app.account.connection_state = app::ConnectionState::Connecting;
               app.account.reconnect_count = 12;
           } });
}

TEST(Tour, Confirmations)
{
    shoot({ "confirm-delete-message", [](app::App& app) {
               in_room(app, 1);
               app.account.pending_confirm = app::confirm::DeleteMessage { "m-1", std::nullopt, 1 };
           } });
    // The last field is false here and true for the private room in the next scene, so both forms
    // of the question are shown.
    shoot({ "confirm-leave-room", [](app::App& app) {
               in_room(app, 1);
               app.account.pending_confirm = app::confirm::LeaveRoom { "General", 1, false };
           } });
    shoot({ "confirm-leave-private-room", [](app::App& app) {
               in_room(app, 3);
               app.account.pending_confirm = app::confirm::LeaveRoom { "Project X", 3, true };
           } });
    // The dialogs name the same room that in_room has opened; change both together.
    shoot({ "confirm-delete-room", [](app::App& app) {
               in_room(app, 3);
               app.account.pending_confirm = app::confirm::DeleteRoom { "Project X", 3 };
           } });
    shoot({ "confirm-kick", [](app::App& app) {
               in_room(app, 1);
               app.account.pending_confirm = app::confirm::KickMember { "Carol Diaz", 1, 3 };
           } });
}

}
}

/*
 * Fills a SessionApp through a mixture of App calls, simulated service messages and direct writes
 * to fields, so that a test can sign out and look for anything that survived.
 */
#pragma once

// A signed-in session with something in the account-scoped corners, for the
// tests of what sign-out leaves behind.

#include "session_helpers.h"

namespace app::testing {

// A signed-in App with something in every account-scoped corner.
inline void fill_account_state(SessionApp& s)
{
    auto& app = *s.app;
    app.account.rooms = { room_info(5, "Five") };
    app.join_room(5, std::nullopt);
    // The join is answered in the order success, then history, which puts m1 into the room's
    // timeline by the App's own path.
    s.server(protocol::server::RoomJoinSuccess { 5, false });
    s.server(protocol::server::RoomHistory { 5, { chat_entry("m1", "db-2", "secret plans") }, false, std::nullopt });
    app.account.room_members = { records::MemberInfo { 2, "Bo" } };
    app.account.room_users = { { "db-2", "Bo", "" } };
    records::ContactRow row;
    row.user_id = 2;
    row.name = "Bo";
    row.status = "accepted";
    app.account.contacts = { row };
    app.conversation_entry("db-2").peer_name = "Bo";
    // The map is keyed by the other person, db-2, although the entry names both sides; db-1 is the
    // user of this session.
    app.account.private_messages["db-2"]
        = { chat_message_from_private_entry(pm_entry("p1", "db-2", "db-1", "hi"), "db-1") };
    app.account.history_fetched.insert("db-2");
    app.account.messaging_blocked.insert("db-3");
    app.account.muted_users.insert("db-4");
    app.account.people_search_text = "bo";
    app.account.people_search_results = { records::UserSearchHit { 2, "Bo" } };
    app.account.invite_search_results = { records::UserSearchHit { 2, "Bo" } };
    app.account.admin_open = true;
    app.account.admin_users = { json::JsonValue(std::string("row")) };
    app.account.pending_admin_action = admin_action::Kick { 5, 2, "Bo" };
    app.account.profile_form.delete_input = "my password";
    app.account.room_password_input = "letmein";
    app.account.new_room_password = "pw";
    // The draft belongs to the conversation, not to the account, so clearing the account alone
    // would leave it behind.
    app.conversation.composer_text = "draft";
    app.account.profile_card = ProfileCard { "db-2", "Bo" };
    // Delivered as an event, so the servers are stored by the App's own handler.
    s.deliver(net::event::IceServers { { records::IceServer { { "turn:x" }, "user", "credential" } } });
    app.account.thumbnails_requested.insert(9);
}

}

/*
 * Gives every live-session message kind its own call operator on one small object, the shape
 * std::visit expects of a visitor. The object holds references to the App and the GUI context plus
 * a copy of the own user key, so the overloads share the App's state and keep none of their own
 * between messages. Messages come as non-const references, which lets a handler move their
 * contents out.
 */
#pragma once

// The handling of each live-session message kind, one overload per kind.
// The overloads are defined by area: the session, rooms, room messages and
// typing in handle_server_message.cpp; private conversations, contacts,
// calls, task lists and the account in handle_server_message_private.cpp.

#include "app/app.h"

namespace app {

struct ServerMessageHandler {
    // Both references must outlive the handler. The struct is an aggregate, so the order of its
    // members is also the order of its initialisers.
    App& app;
    GuiContext& gui;
    // The own user key as it was when the message arrived, for every
    // own-message test of its handling.
    std::string own_key;

    void operator()(protocol::server::Connected&);
    void operator()(protocol::server::Users&);
    void operator()(protocol::server::UserJoined&);
    void operator()(protocol::server::UserLeft&);
    // The answer can come late: App::open_private_chat and App::close_conversation clear
    // joining_room, so the room may no longer be wanted. For a room not known to be open,
    // App::send_join left its id in room_loads_after_join and its content has not been asked for
    // yet.
    void operator()(protocol::server::RoomJoinSuccess&);
    void operator()(protocol::server::RoomJoinError&);
    void operator()(protocol::server::RoomLeft&);
    void operator()(protocol::server::RoomHistory&);
    void operator()(protocol::server::UserChat&);
    void operator()(protocol::server::UserFile&);
    void operator()(protocol::server::ReactionUpdate&);
    void operator()(protocol::server::MessageEdited&);
    void operator()(protocol::server::MessageDeleted&);
    void operator()(protocol::server::PrivateMessageEdited&);
    void operator()(protocol::server::PrivateMessageDeleted&);
    void operator()(protocol::server::PinsUpdated&);
    void operator()(protocol::server::RoomActivity&);
    void operator()(protocol::server::RoomInvited&);
    void operator()(protocol::server::ContactRequest&);
    void operator()(protocol::server::ContactAccepted&);
    void operator()(protocol::server::ContactPresence&);
    void operator()(protocol::server::ContactRemoved&);
    void operator()(protocol::server::CallIncoming&);
    void operator()(protocol::server::CallAccepted&);
    void operator()(protocol::server::CallAnsweredElsewhere&);
    void operator()(protocol::server::CallRejected&);
    void operator()(protocol::server::CallBusy&);
    void operator()(protocol::server::CallEnded&);
    void operator()(protocol::server::CallSignal&);
    void operator()(protocol::server::CallLogged&);
    void operator()(protocol::server::Kicked&);
    void operator()(protocol::server::YouWereMuted&);
    void operator()(protocol::server::UserPrivateMessage&);
    void operator()(protocol::server::UserPrivateFile&);
    void operator()(protocol::server::PrivateReactionUpdate&);
    // App::open_private_chat asks for a history once per session and peer. If the timeline had no
    // message to mark then, App::place_unread_marker left the count in pending_unread_count, to be
    // tried again once the history is here.
    void operator()(protocol::server::PrivateHistory&);
    void operator()(protocol::server::UnreadPrivateNotifications&);
    void operator()(protocol::server::RecentConversations&);
    void operator()(protocol::server::PrivateMessageSent&);
    void operator()(protocol::server::RoomRead&);
    void operator()(protocol::server::PrivateRead&);
    void operator()(protocol::server::RoomsChanged&);
    void operator()(protocol::server::RoomDeleted&);
    void operator()(protocol::server::RoomCleared&);
    void operator()(protocol::server::RoomMembersChanged&);
    void operator()(protocol::server::ContactsChanged&);
    void operator()(protocol::server::UserProfileChanged&);
    void operator()(protocol::server::Typing&);
    void operator()(protocol::server::ThemeChanged&);
    void operator()(protocol::server::AccountDeleted&);
    void operator()(protocol::server::TaskListPosted&);
    void operator()(protocol::server::TaskListChanged&);
    void operator()(protocol::server::TaskListDeleted&);
    void operator()(protocol::server::TaskCommentAdded&);
    void operator()(protocol::server::TaskCommentDeleted&);
    void operator()(protocol::server::TaskNotice&);
    void operator()(protocol::server::SendRejected&);
    void operator()(protocol::server::Pong&);
    void operator()(protocol::server::Other&);
};

}

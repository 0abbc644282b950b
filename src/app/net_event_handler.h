/*
 * Gathers the handlers of network events in one callable object: called with an event, it runs the
 * overload chosen by the event's type, with the App and the GuiContext at hand to work on. The
 * choice is made at compile time, so a call with a kind that has no overload does not build. The
 * object keeps no state of its own, and what must last from one event to the next has to live in
 * the App.
 */
#pragma once

// The handling of each network event kind, one overload per kind. The
// overloads are defined by area: the session, sign-in, rooms, contacts and
// searches in handle_net_events.cpp; content, pictures, history pages, task
// lists, the profile page, administration and notices in
// handle_net_results.cpp.

#include "app/app.h"

namespace app {

// An aggregate, built by naming the App first and the GuiContext second. It owns neither: both are
// references and must outlive the handler.
struct NetEventHandler {
    App& app;
    GuiContext& gui;

    // Each event comes as a non-const reference, so a handler may move strings and lists out of it
    // instead of copying. An event should therefore be handled once, and a const or temporary
    // event does not bind.
    void operator()(net::event::EmojiData&);
    void operator()(net::event::RoomCreated&);
    void operator()(net::event::SignUpFailed&);
    void operator()(net::event::SignedIn&);
    void operator()(net::event::SignInFailed&);
    void operator()(net::event::SessionRejected&);
    void operator()(net::event::Connecting&);
    void operator()(net::event::Connected&);
    void operator()(net::event::Disconnected&);
    void operator()(net::event::ServerMessage&);
    void operator()(net::event::RoomList&);
    void operator()(net::event::RoomMembers&);
    void operator()(net::event::RoomFiles&);
    void operator()(net::event::InviteSent&);
    void operator()(net::event::ContactList&);
    void operator()(net::event::UsernameSet&);
    void operator()(net::event::UsernameSetFailed&);
    void operator()(net::event::UsernameAvailability&);
    void operator()(net::event::IceServers&);
    void operator()(net::event::Pins&);
    void operator()(net::event::HistorySearchResults&);
    void operator()(net::event::UserSearchResults&);
    void operator()(net::event::PeopleSearchResults&);
    void operator()(net::event::InviteeSearchResults&);
    void operator()(net::event::UserProfile&);
    void operator()(net::event::LinkPreview&);
    void operator()(net::event::RoomSearchResults&);
    void operator()(net::event::PasswordResetResult&);
    void operator()(net::event::FileImageBytes&);
    void operator()(net::event::PictureBytes&);
    void operator()(net::event::AttachmentsSent&);
    void operator()(net::event::OlderRoomHistory&);
    void operator()(net::event::OlderPrivateHistory&);
    void operator()(net::event::OlderHistoryFailed&);
    void operator()(net::event::TaskLists&);
    void operator()(net::event::TaskListUpdated&);
    void operator()(net::event::TaskListDeleted&);
    void operator()(net::event::TaskComments&);
    void operator()(net::event::TaskCommentAdded&);
    void operator()(net::event::TaskCommentDeleted&);
    void operator()(net::event::TaskError&);
    void operator()(net::event::UnreadCounts&);
    void operator()(net::event::ProfileSaved&);
    void operator()(net::event::ProfileError&);
    void operator()(net::event::PhotoUploaded&);
    void operator()(net::event::AccountDeleted&);
    void operator()(net::event::DeleteAccountFailed&);
    void operator()(net::event::AdminList&);
    void operator()(net::event::AdminActionDone&);
    void operator()(net::event::Notice&);
    void operator()(net::event::ErrorNotice&);
};

}

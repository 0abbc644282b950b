#pragma once

// The requests about other people and the data loaded once or on demand: the
// contact list and its changes, the user searches, one user's profile, link
// previews, the unread summary, the emoji table and the ICE servers.

#include "net/rest/context.h"

#include <cstdint>
#include <string>

namespace net::rest {

struct LoadEmojiData { };

struct LoadContacts { };

struct RequestContactByUsername {
    std::string username;
};

struct RequestContactById {
    // The person's account id.
    std::int32_t user_id { 0 };
    // The person's display name, used only in the notices.
    std::string name;
};

// The contact endpoints name the contact entry itself (ContactRow::id), not
// the person it is about.
struct AcceptContact {
    std::int32_t contact_id { 0 };
};

// Also declines a request to the user or cancels one the user made.
struct RemoveContact {
    std::int32_t contact_id { 0 };
};

struct SetContactNickname {
    std::int32_t contact_id { 0 };
    // Sent as typed; empty (or only white space) clears the nickname.
    std::string nickname;
};

struct LoadIceServers { };

// Three searches of the same endpoint, told apart by the view that asked:
// each answers with its own event kind.
struct SearchUsers {
    std::string query;
};

struct SearchPeople {
    std::string query;
};

struct SearchInvitees {
    std::string query;
};

struct LoadUser {
    std::int32_t user_id { 0 };
};

struct LoadLinkPreview {
    std::string url;
};

// The App's number of the request, returned with the answer (UnreadCounts).
struct LoadUnread {
    std::uint64_t asked { 0 };
};

}

namespace net {

boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadEmojiData);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadContacts);
boost::asio::awaitable<void> run_kind(RestContext&, rest::RequestContactByUsername);
boost::asio::awaitable<void> run_kind(RestContext&, rest::RequestContactById);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AcceptContact);
boost::asio::awaitable<void> run_kind(RestContext&, rest::RemoveContact);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SetContactNickname);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadIceServers);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SearchUsers);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SearchPeople);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SearchInvitees);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadUser);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadLinkPreview);
boost::asio::awaitable<void> run_kind(RestContext&, rest::LoadUnread);

// True when nothing but Unicode white space is left of the text.
bool is_blank(std::string_view text);

}

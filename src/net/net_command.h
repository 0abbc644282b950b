/*
 * Gathers the App's commands into one variant, so that a single queue can carry them all.
 * NetHandle::send moves each one in, and the command loop receives it on the network thread.
 */
#pragma once

// What the App asks of the network thread.

#include "net/rest_request.h"
#include "protocol/client_message.h"

#include <string>
#include <variant>

namespace net::command {

struct SignIn {
    std::string base_url;
    std::string login;
    std::string password;
};
struct SignUp {
    std::string base_url;
    std::string name;
    std::string username;
    std::string email;
    std::string password;
    std::string password_confirm;
    bool accept_terms { false };
};
struct CheckUsername {
    std::string base_url;
    std::string username;
};
struct PasswordReset {
    std::string base_url;
    std::string login;
};
struct SignInWithToken {
    std::string base_url;
    std::string token;
};
struct Connect {
    std::string name;
};
struct Ws {
    protocol::ClientMessage message;
};
struct Rest {
    RestRequest request;
};
// Needs no data, since its type is the signal: NetHandle::send counts these, and after the first
// one take_events drops events of session generation 1 while generation 0 still passes.
struct SignOut { };

}

namespace net {

using NetCommand = std::variant<
    command::SignIn,
    command::SignUp,
    command::CheckUsername,
    command::PasswordReset,
    command::SignInWithToken,
    command::Connect,
    command::Ws,
    command::Rest,
    command::SignOut>;

}

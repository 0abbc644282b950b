#pragma once

// The account look-up and the login exchange of a sign-in. Both run on the
// command loop and wait for their answer.

#include "net/http_client.h"
#include "records/account.h"

#include <chrono>
#include <string>
#include <variant>

namespace net {

struct LoggedIn {
    records::LoginResponse reply;
};
struct Redirect {
    std::string origin;
};
struct Failed {
    std::string text;
};
using LoginOutcome = std::variant<LoggedIn, Redirect, Failed>;

// Asks the service which origin keeps the account. Every failure, and every
// answer that names no acceptable origin, gives the configured origin back.
std::string locate_account(HttpClient&, std::string const& base_url, std::string const& login, std::chrono::milliseconds timeout);

LoginOutcome login(HttpClient&, std::string const& base_url, std::string const& login, std::string const& password);

}

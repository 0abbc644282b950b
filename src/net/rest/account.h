#pragma once

// The requests about the signed-in account: choosing and checking a
// username, the profile and its photo, the account's theme, the terms, push
// devices, exporting one's data and deleting the account.

#include "net/rest/context.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace net::rest {

struct SetUsername {
    std::string username;
};

struct CheckUsername {
    std::string username;
};

struct RegisterPushDevice {
    // The device's push token.
    std::string token;
    // A fixed text chosen by the caller.
    std::string_view platform;
};

struct SaveTheme {
    std::string theme;
};

struct AcceptTerms { };

struct UpdateProfile {
    std::string name;
    std::string email;
    std::string username;
};

struct UploadProfilePhoto {
    // The picture file the user chose.
    std::filesystem::path path;
};

struct ExportMyData {
    // Exactly where the user's save dialog said.
    std::filesystem::path path;
};

// The password for an account that has one, else the username typed to
// confirm. The password travels only in the request body.
struct DeleteAccount {
    std::optional<std::string> password;
    std::optional<std::string> confirm;
};

}

namespace net {

boost::asio::awaitable<void> run_kind(RestContext&, rest::SetUsername);
boost::asio::awaitable<void> run_kind(RestContext&, rest::CheckUsername);
boost::asio::awaitable<void> run_kind(RestContext&, rest::RegisterPushDevice);
boost::asio::awaitable<void> run_kind(RestContext&, rest::SaveTheme);
boost::asio::awaitable<void> run_kind(RestContext&, rest::AcceptTerms);
boost::asio::awaitable<void> run_kind(RestContext&, rest::UpdateProfile);
boost::asio::awaitable<void> run_kind(RestContext&, rest::UploadProfilePhoto);
boost::asio::awaitable<void> run_kind(RestContext&, rest::ExportMyData);
boost::asio::awaitable<void> run_kind(RestContext&, rest::DeleteAccount);

}

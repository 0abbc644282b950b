/*
 * Makes the two blocking requests of a sign-in. locate_account asks which origin holds the
 * account, and login posts the credentials there and sorts the answer into LoggedIn, Redirect or
 * Failed. An origin named by a server is used only if check_origin_move allows it. login does not
 * follow a redirect itself; that is left to its caller.
 */
#include "net/account.h"

#include "json/json.h"
#include "net/rest_helpers.h"
#include "net/url.h"

namespace net {

namespace {

std::string trim(std::string_view text)
{
    auto const blanks = " \t\n\r\f\v";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// Paths are joined as base_url + "/login", so a slash left at the end would be doubled.
std::string without_trailing_slashes(std::string text)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// The "base_url" member of a JSON object body, when it is a text.
std::optional<std::string> base_url_member(std::string_view body)
{
    auto value = json::parse_json_value(body);
    if (!value)
        return std::nullopt;
    auto const* member = value->find("base_url");
    // A base_url of another type, such as null or a number, counts as missing.
    if (!member || member->kind() != json::JsonValue::Kind::String)
        return std::nullopt;
    return member->as_string();
}

}

std::string locate_account(HttpClient& client, std::string const& base_url, std::string const& login, std::chrono::milliseconds timeout)
{
    auto sent = client.send_blocking(HttpRequest::make(HttpMethod::Post, base_url + "/auth/locate")
                                         .with_json(json_body(json::JsonValue::object({ { "login", login } })))
                                         .with_timeout(timeout));
    // The look-up is optional: with no reply, an error status or a body that broke off, the
    // sign-in goes on at the configured origin.
    if (!sent || !is_success_status(sent->status) || sent->body_error)
        return base_url;
    auto named = base_url_member(body_text(sent->body, sent->content_type));
    if (!named)
        return base_url;
    auto origin = without_trailing_slashes(trim(*named));
    // Only a bare origin, and never from https down to plain http.
    if (check_origin_move(base_url, origin) != OriginMove::Allowed)
        return base_url;
    return origin;
}

LoginOutcome login(HttpClient& client, std::string const& base_url, std::string const& login, std::string const& password)
{
    auto sent = client.send_blocking(HttpRequest::make(HttpMethod::Post, base_url + "/login")
                                         .with_json(json_body(json::JsonValue::object({ { "email", login }, { "password", password } }))));
    if (!sent)
        return Failed { unreachable_text(sent.error()) };
    auto body = reply_text(*sent);
    if (is_success_status(sent->status)) {
        // A success status is not enough: a body that does not parse as a login reply is a
        // failure.
        auto reply = records::LoginResponse::from_json_text(body);
        if (!reply)
            return Failed { "Unexpected reply: " + reply.error().message };
        return LoggedIn { std::move(*reply) };
    }
    // A 409 redirects only when it names an acceptable origin. Otherwise it is handled below like
    // other error replies.
    if (sent->status == 409) {
        if (auto named = base_url_member(body)) {
            auto origin = without_trailing_slashes(*named);
            if (check_origin_move(base_url, origin) == OriginMove::Allowed)
                return Redirect { std::move(origin) };
        }
    }
    // The server's own error text comes first; the bare status is shown only when the reply has
    // none.
    if (auto error = reply_error_field(body))
        return Failed { std::move(*error) };
    return Failed { "HTTP " + status_text(sent->status) };
}

}

/*
 * Carries out network commands one at a time and reports their outcome as events. run() takes
 * commands from the queue and handle() passes each to the on() overload for its type; a blocking
 * request there delays the commands behind it. A sign-in stores the token and origin in m_session,
 * which Connect and Rest depend on, while m_live_session holds the sending end of the live
 * session's queue. REST tasks and the live session are spawned on the executor and go on after
 * their command has returned.
 */
#include "net/command_loop.h"

#include "net/account.h"
#include "net/rest_helpers.h"
#include "net/rest_task.h"
#include "net/session.h"
#include "net/url.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace net {

namespace asio = boost::asio;

CommandLoop::CommandLoop(LoopServices services)
    : m_services(std::move(services))
{
}

void CommandLoop::run(Receiver<NetCommand>& commands)
{
    // Ends the first time receive() gives no command. The members are used without a lock, so
    // commands must be handled on one thread.
    while (auto command = commands.receive())
        handle(std::move(*command));
}

void CommandLoop::handle(NetCommand command)
{
    // Overload resolution picks the handler, so a new command type needs its own on().
    std::visit([this](auto& kind) { on(std::move(kind)); }, command);
}

void CommandLoop::on(command::SignIn command)
{
    sign_in(command.base_url, command.login, command.password);
}

void CommandLoop::sign_in(std::string const& base_url, std::string const& login_name, std::string const& password)
{
    auto& client = *m_services.client;
    auto origin = locate_account(client, base_url, login_name, m_services.timings.lookup_timeout);
    auto outcome = login(client, origin, login_name, password);
    // One redirect is followed, with the same credentials. A second one ends the sign-in, so two
    // servers that name each other cannot cause a loop.
    if (auto* redirect = std::get_if<Redirect>(&outcome)) {
        origin = redirect->origin;
        outcome = login(client, origin, login_name, password);
        if (std::holds_alternative<Redirect>(outcome)) {
            m_services.events.post(event::SignInFailed { "This account's server could not be reached." });
            return;
        }
    }
    if (auto* failed = std::get_if<Failed>(&outcome)) {
        m_services.events.post(event::SignInFailed { prefer_message(std::move(failed->text), "Login failed") });
        return;
    }
    auto& reply = std::get<LoggedIn>(outcome).reply;
    // The token is copied here because the event below moves it out of the reply. No live session
    // starts yet: after a password sign-in that waits for Connect, while SignInWithToken starts
    // one itself.
    m_session = Session { reply.token, origin };
    m_services.events.post(event::SignedIn { std::move(reply.token), std::move(reply.user), origin });
}

void CommandLoop::on(command::SignUp command)
{
    std::vector<std::pair<std::string, std::string>> fields {
        { "name", command.name },
        { "username", command.username },
        { "email", command.email },
        { "password", command.password },
        { "password_confirm", command.password_confirm },
    };
    // Follows the HTML checkbox convention: the field is "on" when ticked and absent otherwise.
    if (command.accept_terms)
        fields.emplace_back("accept_terms", "on");
    auto sent = m_services.client->send_blocking(
        HttpRequest::make(HttpMethod::Post, command.base_url + "/signup").with_form(form_body(fields)));
    if (!sent) {
        m_services.events.post(event::SignUpFailed { unreachable_text(sent.error()) });
        return;
    }
    if (is_success_status(sent->status)) {
        // A new account is signed in straight away with the details just given. From here on a
        // failure is posted as SignInFailed, not SignUpFailed.
        sign_in(command.base_url, command.username, command.password);
        return;
    }
    m_services.events.post(event::SignUpFailed { prefer_message(failure_text(*sent), "Signup failed") });
}

void CommandLoop::on(command::CheckUsername command)
{
    auto url = with_query(command.base_url + "/users/username-available", { { "u", command.username } });
    auto answer = request_json<records::Avail>(m_services.client->send_blocking(HttpRequest::get(std::move(url))));
    // A failed check posts nothing. The name travels with the answer, so the receiver can tell
    // which input it belongs to.
    if (answer)
        m_services.events.post(event::UsernameAvailability { std::move(command.username), answer->available, std::move(answer->reason) });
}

void CommandLoop::on(command::PasswordReset command)
{
    auto sent = m_services.client->send_blocking(HttpRequest::make(HttpMethod::Post, command.base_url + "/password-reset/request")
                                                     .with_json(json_body(json::JsonValue::object({ { "login", command.login } }))));
    static constexpr std::string_view generic = "An error occurred. Please try again.";
    if (!sent) {
        m_services.events.post(event::PasswordResetResult { util::unexpected(std::string(generic)) });
        return;
    }
    if (is_success_status(sent->status)) {
        // The empty braces are the success value; both failure paths wrap a text in unexpected
        // instead.
        m_services.events.post(event::PasswordResetResult { {} });
        return;
    }
    // The server's text is shown if the reply has one, else the generic sentence.
    auto answer = records::ErrorAnswer::from_json_text(reply_text(*sent));
    if (answer && answer->error)
        m_services.events.post(event::PasswordResetResult { util::unexpected(std::move(*answer->error)) });
    else
        m_services.events.post(event::PasswordResetResult { util::unexpected(std::string(generic)) });
}

void CommandLoop::on(command::SignInWithToken command)
{
    auto sent = m_services.client->send_blocking(
        HttpRequest::get(command.base_url + "/user/me").with_bearer({ command.token, command.base_url }));
    if (!sent) {
        m_services.events.post(event::SignInFailed { unreachable_text(sent.error()) });
        return;
    }
    // Only a 401 is reported as a rejected session. An unreachable server or another error gives
    // SignInFailed, so the two cases stay distinct for the receiver.
    if (sent->status == 401) {
        m_services.events.post(event::SessionRejected {});
        return;
    }
    auto user = records::UserInfo::from_json_text(reply_text(*sent));
    if (!user) {
        m_services.events.post(event::SignInFailed { "Unexpected reply: " + user.error().message });
        return;
    }
    // Only a success status signs in: an error reply that happens to look
    // like a user record is still an error.
    if (!is_success_status(sent->status)) {
        m_services.events.post(event::SignInFailed { failure_text(*sent) });
        return;
    }
    // Must be set before start_live_session, which reads the token and origin from it. The values
    // are copied because the event below moves the originals, and for the same reason the user's
    // name is used before the user is moved.
    m_session = Session { command.token, command.base_url };
    if (!m_live_session)
        start_live_session(user->name);
    m_services.events.post(event::SignedIn { std::move(command.token), std::move(*user), std::move(command.base_url) });
}

void CommandLoop::on(command::Connect command)
{
    // Without a sign-in there is no token to connect with, and a repeated Connect must not open a
    // second live session beside the first.
    if (!m_session || m_live_session)
        return;
    start_live_session(std::move(command.name));
}

namespace {

// The call messages worth keeping until a live session exists; on(command::Ws) drops other kinds
// when there is none.
bool is_held_kind(protocol::ClientMessage const& message)
{
    return std::holds_alternative<protocol::client::CallAccept>(message)
        || std::holds_alternative<protocol::client::CallReject>(message)
        || std::holds_alternative<protocol::client::CallHangup>(message)
        || std::holds_alternative<protocol::client::CallSignal>(message);
}

}

void CommandLoop::on(command::Ws command)
{
    if (m_live_session) {
        m_live_session->send(std::move(command.message));
        return;
    }
    if (is_held_kind(command.message))
        m_held_call_messages.push_back(std::move(command.message));
}

void CommandLoop::on(command::Rest command)
{
    // A request without a sign-in is dropped and no event is posted for it.
    if (!m_session)
        return;
    // Tagged with the sign-in's generation like the live session: a task
    // still running when the account signs out must not hand its results to
    // whoever signs in next.
    RestContext context {
        m_services.client,
        m_session->base_url,
        m_session->token,
        m_live_session,
        m_services.events.for_session(m_sign_outs + 1),
    };
    // The task gets its own context and runs detached, so the loop moves on to the next command
    // without waiting for the reply.
    asio::co_spawn(m_services.executor, run_rest_request(std::move(context), std::move(command.request)), asio::detached);
}

void CommandLoop::on(command::SignOut)
{
    // The live session is closed outright rather than left to end when the
    // last copy of its queue goes: REST tasks may hold copies for a long
    // time, and a session of the old sign-in must not go on speaking.
    if (m_live_session)
        m_live_session->close();
    m_live_session.reset();
    m_session.reset();
    // Call messages held for the old account must not go out under the next one.
    m_held_call_messages.clear();
    // Starts a new generation. Work is tagged with m_sign_outs + 1, so tasks of the first sign-in
    // carry 1 and those begun after the first sign-out carry 2.
    ++m_sign_outs;
}

// Needs m_session to be set and no live session to be running; both callers check or arrange this
// first.
void CommandLoop::start_live_session(std::string name)
{
    auto [sender, receiver] = make_channel<protocol::ClientMessage>();
    // Held messages enter the queue before the sender is stored, so they leave in their original
    // order and ahead of anything a later Ws command sends.
    for (auto& message : m_held_call_messages)
        sender.send(std::move(message));
    m_held_call_messages.clear();
    // The loop keeps a sender while the receiver moves into the session's parameters, which leaves
    // the session as the queue's reader.
    m_live_session = sender;
    SessionParams params {
        m_services.events.for_session(m_sign_outs + 1),
        m_session->token,
        m_session->base_url,
        std::move(name),
        std::move(receiver),
        m_services.connector,
        m_services.call_hooks,
        m_services.reconnect,
        m_services.clock,
        m_services.timings,
    };
    spawn_session(m_services.executor, std::move(params));
}

}

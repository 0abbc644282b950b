#pragma once

// The state and steps of net::run: the commands are taken one by one, the
// account sequences run inline, REST requests and the live session become
// tasks of the run time.

#include "net/call_hooks.h"
#include "net/event_sink.h"
#include "net/http_client.h"
#include "net/net_command.h"
#include "net/reconnect_now.h"
#include "net/timings.h"
#include "net/ws_transport.h"

#include <boost/asio/any_io_executor.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct LoopServices {
    boost::asio::any_io_executor executor;
    std::shared_ptr<HttpClient> client;
    EventSink events;
    std::shared_ptr<WsConnector> connector;
    std::shared_ptr<CallHooks> call_hooks;
    std::shared_ptr<ReconnectSignal> reconnect;
    std::shared_ptr<Clock> clock;
    Timings timings;
};

class CommandLoop {
public:
    explicit CommandLoop(LoopServices);

    // Takes commands until the queue closes.
    void run(Receiver<NetCommand>&);
    void handle(NetCommand);

    struct Session {
        std::string token;
        std::string base_url;
    };

private:
    void on(command::SignIn);
    void on(command::SignUp);
    void on(command::CheckUsername);
    void on(command::PasswordReset);
    void on(command::SignInWithToken);
    void on(command::Connect);
    void on(command::Ws);
    void on(command::Rest);
    void on(command::SignOut);

    // Runs the sign-in after the account look-up; shared by SignIn and SignUp.
    void sign_in(std::string const& base_url, std::string const& login, std::string const& password);
    void start_live_session(std::string name);

    LoopServices m_services;
    std::optional<Session> m_session;
    std::optional<Sender<protocol::ClientMessage>> m_live_session;
    std::vector<protocol::ClientMessage> m_held_call_messages;
    std::uint64_t m_sign_outs { 0 };
};

}

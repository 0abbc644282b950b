#pragma once

// A network client started against a fresh loopback service for each test.

#include "net/net.h"
#include "support/events.h"
#include "support/test_service.h"

#include <memory>
#include <optional>
#include <string>

namespace nettest {

// Timings short enough for tests, long enough for a loaded machine.
net::Timings quick_timings();

class NetFixture : public test_support::TestServiceFixture {
protected:
    void TearDown() override;

    // Starts the client; `connector` replaces the WebSocket transport.
    void start_net(net::Timings timings = quick_timings(), std::shared_ptr<net::WsConnector> connector = nullptr);
    void send(net::NetCommand command) { m_handle->send(std::move(command)); }

    net::NetHandle& handle() { return *m_handle; }
    EventLog& log() { return *m_log; }

    // Signs in with a password and waits for the answer; true on SignedIn.
    bool sign_in(std::string const& login, std::string const& password);

    // The texts the service received on the live sessions of a user, in order.
    std::vector<std::string> frames_received(std::string const& user_key);

    std::shared_ptr<CountingGui> gui = std::make_shared<CountingGui>();
    std::shared_ptr<net::ReconnectSignal> reconnect = std::make_shared<net::ReconnectSignal>();

private:
    std::optional<net::NetHandle> m_handle;
    std::optional<EventLog> m_log;
};

}

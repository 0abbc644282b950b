/*
 * Starts one network client per test, drives it with commands and watches it through an event log.
 * start_net has to run before send, handle, log or sign_in, because these dereference the
 * optionals it fills. On teardown the client is signed out and released before the base fixture
 * runs its own teardown.
 */
#include "support/net_fixture.h"
#include "support/recorded_frames.h"

namespace nettest {

net::Timings quick_timings()
{
    net::Timings t;
    t.lookup_timeout = 2s;
    t.connect_timeout = 2s;
    t.heartbeat = 100ms;
    t.silence_limit = 800ms;
    t.pause_unit = 50ms;
    t.sign_out_flush = 300ms;
    return t;
}

void NetFixture::start_net(net::Timings timings, std::shared_ptr<net::WsConnector> connector)
{
    net::NetOptions options;
    options.gui = gui;
    options.timings = timings;
    if (!service.ca_file().empty())
        options.ca_file = service.ca_file();
    options.reconnect = reconnect;
    options.connector = std::move(connector);
    options.global_sender = net::GlobalSender::Skip;
    m_handle.emplace(net::start(std::move(options)));
    m_log.emplace(*m_handle);
}

void NetFixture::TearDown()
{
    // Empty when a test never called start_net. The log was built on the handle, so it is dropped
    // first.
    if (m_handle) {
        m_handle->send(net::command::SignOut {});
        m_log.reset();
        m_handle.reset();
    }
    TestServiceFixture::TearDown();
}

bool NetFixture::sign_in(std::string const& login, std::string const& password)
{
    // Counted before sending, so that an older answer cannot end the wait: after one earlier
    // SignInFailed the sum must reach 2.
    auto before = log().count("SignedIn") + log().count("SignInFailed");
    send(net::command::SignIn { service.base_url(), login, password });
    log().wait_for([&](auto const&) { return log().count("SignedIn") + log().count("SignInFailed") > before; });
    return log().count("SignedIn") > 0;
}

std::vector<std::string> NetFixture::frames_received(std::string const& user_key)
{
    return test_support::received_texts(service, user_key);
}

}

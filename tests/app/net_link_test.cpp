/*
 * Checks the link between the app and the network client in both directions without starting the
 * network. Commands given to the link are read back from the far end of the command channel, and
 * events posted into the event channel are read back through the link, each in the order sent. A
 * last test checks that the real network starter can be stored in the app's services.
 */
#include "app/net_link.h"
#include "app/services.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(NetHandleLink, ForwardsWhatTheNetworkClientRunsAndKeepsEventOrder)
{
    auto [event_tx, event_rx] = net::make_channel<net::PostedEvent>();
    auto [command_tx, command_rx] = net::make_channel<net::NetCommand>();
    // The link gets the receiving end of the events and a sender for commands. The test keeps the
    // two opposite ends and so plays the network thread itself.
    NetHandleLink link(net::NetHandle(std::move(event_rx), command_tx));

    link.send(ws(protocol::client::Ping {}));
    link.send(Rest { net::rest::LoadRooms {} });
    // A kind the App once could not hand over: it must reach the network
    // thread with its fields, not be dropped.
    link.send(Rest { net::rest::FetchPicture { "https://x/a.png" } });
    link.send(net::command::SignOut {});

    auto sent = command_rx.drain();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<net::command::Ws>(sent[0]));
    ASSERT_TRUE(std::holds_alternative<net::command::Rest>(sent[1]));
    EXPECT_TRUE(std::holds_alternative<net::rest::LoadRooms>(std::get<net::command::Rest>(sent[1]).request));
    ASSERT_TRUE(std::holds_alternative<net::command::Rest>(sent[2]));
    auto const* picture = std::get_if<net::rest::FetchPicture>(&std::get<net::command::Rest>(sent[2]).request);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->url, "https://x/a.png");
    EXPECT_TRUE(std::holds_alternative<net::command::SignOut>(sent[3]));

    // Events travel inside a PostedEvent with a number beside them; take_events hands back the
    // bare events.
    event_tx.send(net::PostedEvent { 0, net::event::Notice { "one" } });
    event_tx.send(net::PostedEvent { 0, net::event::ErrorNotice { "two" } });
    auto events = link.take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<net::event::Notice>(events[0]).text, "one");
    EXPECT_EQ(std::get<net::event::ErrorNotice>(events[1]).text, "two");
    // Taking the events empties the queue, so a second call with nothing posted in between returns
    // an empty list.
    EXPECT_TRUE(link.take_events().empty());
}

}
}

namespace app {
namespace {

TEST(NetHandleLink, TheRealStarterFitsTheAppServices)
{
    // Not called: that would start the network thread of this process.
    AppServices services;
    services.start_net = network_client_starter({});
    EXPECT_TRUE(static_cast<bool>(services.start_net));
}

}
}

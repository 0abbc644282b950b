// Two headless clients with the real network thread against the loopback
// test service: signing in, rooms, room and private messages, reactions,
// edits, typing, a forced reconnect, a change of account, and requests
// outside the live session (older history, link previews and pictures).

#include "app/app.h"
#include "app/testing/fakes.h"
#include "support/test_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace app::testing {
namespace {

using namespace std::chrono_literals;

class Client {
public:
    explicit Client(std::string const& base_url)
    {
        harness.desktop->stored_config.base_url = base_url;
        auto services = harness.services();
        net::NetOptions options;
        // Several clients run in one process: none may claim the
        // process-wide sender.
        options.global_sender = net::GlobalSender::Skip;
        options.timings.pause_unit = 200ms;
        services.start_net = network_client_starter(std::move(options));
        app = App::create(std::move(services));
    }

    void frame() { app->logic(*harness.gui); }

    // Runs frames until the condition holds, for at most the time limit.
    bool run_until(std::function<bool()> const& done, std::chrono::milliseconds limit = 10s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Runs frames for a while, for checking that something does not happen.
    void run_for(std::chrono::milliseconds span)
    {
        run_until([] { return false; }, span);
    }

    bool sign_in(std::string login, std::string password)
    {
        app->sign_in_login = std::move(login);
        app->account.sign_in_password = std::move(password);
        app->submit_sign_in();
        return run_until([&] {
            return app->account.token && app->account.connection_state == ConnectionState::Connected
                && !app->account.rooms.empty() && app->account.my_key == records::account_user_key(app->account.me->id);
        });
    }

    bool join(std::string const& room_name)
    {
        auto room = std::find_if(
            app->account.rooms.begin(), app->account.rooms.end(), [&](auto const& r) { return r.name == room_name; });
        if (room == app->account.rooms.end())
            return false;
        auto id = room->id;
        app->open_room(*room);
        return run_until([&] { return app->account.joined_room == id && !app->conversation.awaiting_history; });
    }

    TimelineMessage const* room_message_with_text(std::string const& text) const
    {
        for (auto const& message : app->account.room_messages) {
            if (message.text == text)
                return &message;
        }
        return nullptr;
    }

    std::size_t private_count(std::string const& peer, std::string const& text) const
    {
        auto timeline = app->account.private_messages.find(peer);
        if (timeline == app->account.private_messages.end())
            return 0;
        return std::count_if(timeline->second.begin(), timeline->second.end(),
            [&](auto const& m) { return m.text == text; });
    }

    Harness harness;
    std::unique_ptr<App> app;
};

class EndToEnd : public test_support::TestServiceFixture { };

TEST_F(EndToEnd, TwoClientsTalkThroughTheService)
{
    Client alice(service.base_url());
    Client bob(service.base_url());
    ASSERT_TRUE(alice.sign_in("alice", "alice-pass"));
    ASSERT_TRUE(bob.sign_in("bob", "bob-pass"));
    EXPECT_TRUE(alice.app->account.sign_in_password.empty());
    std::string const alice_key = alice.app->account.my_key;
    std::string const bob_key = bob.app->account.my_key;

    // Rooms listed, one joined by both, with its history.
    ASSERT_TRUE(alice.join("General"));
    ASSERT_TRUE(bob.join("General"));
    EXPECT_FALSE(alice.app->account.room_messages.empty());

    // A room message reaches both timelines, once each.
    alice.app->conversation.composer_text = "  hello from alice  ";
    alice.app->send_message();
    EXPECT_TRUE(alice.app->conversation.composer_text.empty());
    ASSERT_TRUE(bob.run_until([&] { return bob.room_message_with_text("hello from alice"); }));
    ASSERT_TRUE(alice.run_until([&] { return alice.room_message_with_text("hello from alice"); }));
    auto const* seen = bob.room_message_with_text("hello from alice");
    EXPECT_EQ(seen->sender_id, alice_key);
    EXPECT_FALSE(seen->mine);
    EXPECT_TRUE(alice.room_message_with_text("hello from alice")->mine);
    std::string const message_id = seen->id;

    // A reaction from bob shows on alice's copy.
    bob.app->toggle_reaction(message_id, "\U0001F44D");
    ASSERT_TRUE(alice.run_until([&] {
        auto const* m = alice.room_message_with_text("hello from alice");
        return m && !m->reactions.empty();
    }));
    auto const& reaction = alice.room_message_with_text("hello from alice")->reactions[0];
    EXPECT_EQ(reaction.emoji, "\U0001F44D");
    EXPECT_EQ(reaction.user_ids, (std::vector<std::string> { bob_key }));

    // An edit by alice reaches bob.
    alice.app->conversation.editing = EditDraft { message_id, "hello again, edited" };
    alice.app->submit_edit();
    ASSERT_TRUE(bob.run_until([&] {
        auto const* m = bob.room_message_with_text("hello again, edited");
        return m && m->edited;
    }));

    // Typing in the room shows at alice's side and goes after five seconds.
    bob.app->conversation.composer_text = "thinking";
    bob.app->send_typing();
    ASSERT_TRUE(alice.run_until([&] { return !alice.app->account.room_typing.empty(); }));
    EXPECT_EQ(alice.app->account.room_typing[0].key, bob_key);
    alice.harness.clock->advance(4s);
    alice.frame();
    EXPECT_FALSE(alice.app->account.room_typing.empty());
    alice.harness.clock->advance(1s);
    alice.frame();
    EXPECT_TRUE(alice.app->account.room_typing.empty());

    // The connection is cut while alice is in the room: she reconnects,
    // joins the room again and keeps her timeline and her half-written
    // message.
    auto const general = *alice.app->account.joined_room;
    auto const kept = alice.app->account.room_messages.size();
    alice.app->conversation.composer_text = "unsent draft";
    ASSERT_TRUE(service.drop_sessions(alice_key).ok());
    // "Reconnected!" is shown only by a connect that follows a disconnection.
    ASSERT_TRUE(alice.run_until([&] {
        return alice.app->status.text == "Reconnected!"
            && alice.app->account.connection_state == ConnectionState::Connected
            && alice.app->account.joined_room == general && !alice.app->account.history_merge_target;
    }));
    EXPECT_EQ(alice.app->conversation.composer_text, "unsent draft");
    EXPECT_EQ(alice.app->conversation.open_chat, ChatTarget::room(general));
    EXPECT_GE(alice.app->account.room_messages.size(), kept);
    ASSERT_TRUE(alice.room_message_with_text("hello again, edited"));
    EXPECT_EQ(std::count_if(alice.app->account.room_messages.begin(), alice.app->account.room_messages.end(),
                  [&](auto const& m) { return m.id == message_id; }),
        1);

    // A private message: bob gets it, alice keeps one copy after the echo.
    alice.app->open_private_chat(bob_key);
    ASSERT_TRUE(alice.run_until([&] { return !alice.app->conversation.awaiting_history; }));
    alice.app->conversation.composer_text = "just between us";
    alice.app->send_message();
    std::string const local_ts = alice.app->conversation_entry(bob_key).last_ts;
    ASSERT_TRUE(bob.run_until([&] { return bob.private_count(alice_key, "just between us") == 1; }));
    EXPECT_GE(bob.app->conversation_entry(alice_key).unread_count, 1u);
    // The echo carries the service's time, which replaces the local one.
    ASSERT_TRUE(alice.run_until([&] { return alice.app->conversation_entry(bob_key).last_ts != local_ts; }));
    EXPECT_EQ(alice.private_count(bob_key, "just between us"), 1u);

    // Typing in the private conversation.
    bob.app->open_private_chat(alice_key);
    bob.app->conversation.composer_text = "typing to alice";
    bob.app->send_typing();
    ASSERT_TRUE(alice.run_until([&] { return alice.app->account.private_typing.contains(bob_key); }));

    // Alice signs out and carol signs in on the same client: nothing of
    // alice's account is left, and alice's messages no longer arrive.
    alice.app->sign_out();
    EXPECT_FALSE(alice.app->account.token);
    EXPECT_TRUE(alice.app->account.rooms.empty() && alice.app->account.private_messages.empty()
        && alice.app->account.conversations.empty());
    EXPECT_TRUE(alice.app->conversation.composer_text.empty());
    ASSERT_TRUE(alice.sign_in("carol", "carol-pass"));
    auto& carol = alice;
    EXPECT_NE(carol.app->account.my_key, alice_key);
    EXPECT_TRUE(carol.app->conversation.open_chat.is_none());
    EXPECT_FALSE(carol.app->account.joined_room);
    EXPECT_TRUE(carol.app->account.room_messages.empty());
    EXPECT_FALSE(carol.app->account.private_messages.contains(bob_key));

    bob.app->conversation.composer_text = "for alice only";
    bob.app->send_message();
    ASSERT_TRUE(bob.run_until([&] { return bob.private_count(alice_key, "for alice only") == 1; }));
    carol.run_for(1500ms);
    for (auto const& [peer, timeline] : carol.app->account.private_messages) {
        for (auto const& m : timeline)
            EXPECT_NE(m.text, "for alice only") << peer;
    }
    for (auto const& entry : carol.app->account.conversations)
        EXPECT_NE(entry.last_message, "for alice only");
}

TEST_F(EndToEnd, OlderHistoryLinkPreviewsAndPicturesComeFromTheService)
{
    // Short pages, so the room's history has several.
    ASSERT_TRUE(service.change_settings(R"({"history_page":20})"));
    Client alice(service.base_url());
    ASSERT_TRUE(alice.sign_in("alice", "alice-pass"));
    ASSERT_TRUE(alice.join("General"));
    ASSERT_TRUE(alice.app->account.room_has_more);
    auto& messages = alice.app->account.room_messages;
    auto const first_page = messages.size();
    ASSERT_GT(first_page, 0u);
    std::string const oldest_id = messages.front().id;
    std::string const oldest_ts = messages.front().ts;

    // The older page goes in front of what was held, nothing twice.
    alice.app->load_older_history();
    ASSERT_TRUE(alice.app->account.room_history_loading);
    ASSERT_TRUE(alice.run_until([&] { return !alice.app->account.room_history_loading; }));
    ASSERT_GT(messages.size(), first_page);
    auto const added = messages.size() - first_page;
    EXPECT_EQ(messages[added].id, oldest_id);
    EXPECT_LT(messages.front().ts, oldest_ts);
    std::set<std::string> ids;
    for (auto const& m : messages)
        EXPECT_TRUE(ids.insert(m.id).second) << m.id;

    // A link preview the service knows, then its picture, decoded into a
    // texture (the preview pictures are the ones fetched with the token).
    std::string const url = "https://example.org/";
    EXPECT_FALSE(alice.app->link_preview(url));
    ASSERT_TRUE(alice.run_until([&] { return alice.app->link_previews.contains(url); }));
    auto preview = alice.app->link_preview(url);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->title, "Example Domain");
    ASSERT_TRUE(preview->image);
    std::string const picture = *preview->image;
    alice.app->request_picture(picture);
    ASSERT_TRUE(alice.run_until([&] { return alice.app->pictures.contains(picture); }));
    EXPECT_EQ(alice.app->pictures.at(picture)->width(), 32u);
    EXPECT_EQ(alice.app->pictures.at(picture)->height(), 32u);
}

TEST_F(EndToEnd, SigningOutDuringACallTellsThePeer)
{
    Client alice(service.base_url());
    Client bob(service.base_url());
    ASSERT_TRUE(alice.sign_in("alice", "alice-pass"));
    ASSERT_TRUE(bob.sign_in("bob", "bob-pass"));
    alice.app->start_call(bob.app->account.my_key, *alice.harness.gui);
    ASSERT_TRUE(alice.app->call);
    ASSERT_TRUE(bob.run_until([&] { return bob.app->call.has_value(); }));
    bob.app->accept_call(*bob.harness.gui);
    ASSERT_TRUE(alice.run_until([&] { return alice.app->call && alice.app->call->accepted; }));

    std::string const alice_key = alice.app->account.my_key;
    alice.app->sign_out();
    // Bob hears of it well before the service would give up on a caller
    // whose session vanished (10 s).
    ASSERT_TRUE(bob.run_until([&] { return !bob.app->call; }, 3s));
    // And alice's session ends right after.
    ASSERT_TRUE(alice.run_until([&] {
        auto connections = service.control("GET", "/connections");
        return connections.ok() && connections.body.find(alice_key + "\"") == std::string::npos;
    }));
}

}
}

// The App's desktop services over this system's implementations, with the
// keyring, the launcher entries and the link opener replaced by their
// in-memory stand-ins and the loopback ports chosen by the test.

#include "client/system_desktop.h"
#include "client/token_hand_over.h"
#include "app/testing/fakes.h"
#include "desktop/fake_launcher_entries.h"
#include "desktop/fake_link_opener.h"
#include "desktop/fake_notifier.h"
#include "desktop/memory_secret_backend.h"
#include "desktop/single_instance.h"

#include "../desktop/test_helpers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;
using desktop::testing::free_port;
using desktop::testing::wait_until;

struct Parts {
    std::shared_ptr<desktop::MemorySecretBackend> secrets = std::make_shared<desktop::MemorySecretBackend>();
    // This pointer and the next do not own anything: both are null until services() runs, and the
    // objects belong to whoever holds the returned services. Use them only while that desktop
    // lives.
    desktop::FakeLauncherEntries* launcher { nullptr };
    desktop::FakeLinkOpener* links { nullptr };
    std::shared_ptr<desktop::FakeNotifier> notifications = std::make_shared<desktop::FakeNotifier>();
    // Set to give the desktop a tray factory; the options it was asked with.
    std::function<util::Expected<std::unique_ptr<desktop::TrayIcon>, std::string>(desktop::TrayOptions)> tray;

    // Each call makes a new launcher and link opener and points the members at them, so the
    // pointers from an earlier call are lost. The tray factory is copied here, so it must be set
    // before the call.
    desktop::DesktopServices services(bool autostart = false)
    {
        auto fake_launcher = std::make_unique<desktop::FakeLauncherEntries>(autostart);
        auto fake_links = std::make_unique<desktop::FakeLinkOpener>();
        // Taken before the unique_ptrs are moved into the result, because they are null
        // afterwards.
        launcher = fake_launcher.get();
        links = fake_links.get();
        return { std::move(fake_launcher), std::move(fake_links), secrets, notifications, tray };
    }
};

// What the App's token queue ends up with: the answer, and whether the
// queue closed after it.
struct TokenAnswer {
    // The outer level tells whether a message came at all, the inner one whether it held a token.
    // An answer of "no token" is thus set outside and empty inside.
    std::optional<std::optional<std::string>> answer;
    bool closed_after { false };
};

// Waits in two steps, since the queue may close a little after its message arrives. A time-out is
// not reported here: it leaves the fields unset, and the caller's checks fail on them.
TokenAnswer wait_for_answer(net::Receiver<std::optional<std::string>>& receiver)
{
    TokenAnswer result;
    // got is the message and *got its content, so a message without a token also ends the wait.
    wait_until([&] {
        if (auto got = receiver.try_receive())
            result.answer = std::move(*got);
        return result.answer.has_value();
    });
    wait_until([&] { return receiver.is_finished(); }, 1s);
    result.closed_after = receiver.is_finished();
    return result;
}

TEST(TokenHandOver, OneAnswerWhicheverSideComesLast)
{
    // The store's queue and its signal that the answer is in may come in either order, and both
    // must lead to the same result.
    enum class Order {
        QueueFirst,
        AnswerFirst,
    };
    struct Case {
        Order order;
        std::optional<std::string> stored;
    };
    std::vector<Case> const cases = {
        { Order::QueueFirst, "token-a" },
        { Order::AnswerFirst, "token-b" },
        { Order::QueueFirst, std::nullopt },
        { Order::AnswerFirst, std::nullopt },
    };
    for (auto const& c : cases) {
        auto [app_tx, app_rx] = net::make_channel<std::optional<std::string>>();
        int repaints = 0;
        client::TokenHandOver hand_over(std::move(app_tx), [&] { ++repaints; });

        // The store's side is filled and closed before the hand-over sees it. When nothing is
        // stored, the queue is closed without a message, and the App must still get an explicit
        // "none".
        auto [store_tx, store_rx] = desktop::make_channel<std::string>();
        if (c.stored)
            store_tx.send(*c.stored);
        store_tx.reset();
        if (c.order == Order::QueueFirst) {
            hand_over.receive_from(std::move(store_rx));
            // The queue alone passes nothing on, though the token already lies in it; the signal
            // has to come too. The other branch checks the reverse.
            EXPECT_FALSE(app_rx.try_receive().has_value());
            hand_over.answered();
        } else {
            hand_over.answered();
            EXPECT_FALSE(app_rx.try_receive().has_value());
            hand_over.receive_from(std::move(store_rx));
        }
        // A second repaint request of the store passes nothing on again.
        hand_over.answered();

        auto got = wait_for_answer(app_rx);
        ASSERT_TRUE(got.answer.has_value());
        EXPECT_EQ(*got.answer, c.stored);
        EXPECT_TRUE(got.closed_after);
        // answered ran twice in both orders, yet the App is woken once.
        EXPECT_EQ(repaints, 1);
    }
}

TEST(SystemDesktop, StoredTokenReachesTheAppOnceAndSavesStayInOrder)
{
    Parts parts;
    parts.secrets->set_secret("stored-token");
    auto gui = std::make_shared<app::testing::FakeGui>();
    {
        // The scope ends the desktop's life before the store is looked at. The checks after it
        // rely on the save and the delete having been carried out by then, without any waiting.
        client::SystemDesktop desktop(parts.services(), std::nullopt);
        auto [tx, rx] = net::make_channel<std::optional<std::string>>();
        ASSERT_TRUE(desktop.start_token_loader(std::move(tx), gui).has_value());
        auto got = wait_for_answer(rx);
        ASSERT_TRUE(got.answer.has_value());
        EXPECT_EQ(*got.answer, "stored-token");
        EXPECT_TRUE(got.closed_after);
        EXPECT_GE(gui->repaints, 1);

        // A sign-in's save and the sign-out right after it: the delete wins.
        desktop.save_token("new-token");
        desktop.delete_token();
    }
    EXPECT_EQ(parts.secrets->secret(), std::nullopt);
    // The exact list also shows that the token was loaded once and that the save was not skipped,
    // though a delete followed it.
    EXPECT_EQ(parts.secrets->calls(), (std::vector<std::string> { "load", "store", "erase" }));

    // No keyring: the App hears "none" and starts signed out.
    parts.secrets->set_availability(desktop::MemorySecretBackend::Availability::Missing);
    client::SystemDesktop desktop(parts.services(), std::nullopt);
    auto [tx, rx] = net::make_channel<std::optional<std::string>>();
    ASSERT_TRUE(desktop.start_token_loader(std::move(tx), gui).has_value());
    auto got = wait_for_answer(rx);
    ASSERT_TRUE(got.answer.has_value());
    // A message did arrive, as the assertion above makes sure; it is its content that is empty.
    // Without it the App would go on waiting.
    EXPECT_EQ(*got.answer, std::nullopt);
}

TEST(SystemDesktop, ASecondStartBecomesAShowRequest)
{
    auto port = free_port();
    // The first claim on a port becomes the primary and gets the listener. Later claims on the
    // same port stand for second starts of the program.
    auto claim = desktop::claim_instance(port);
    ASSERT_EQ(claim.role, desktop::InstanceRole::Primary);
    ASSERT_TRUE(claim.listener.has_value());

    Parts parts;
    client::SystemDesktop desktop(parts.services(), std::move(claim.listener));
    auto gui = std::make_shared<app::testing::FakeGui>();
    auto requests = desktop.spawn_instance_listener(gui);
    ASSERT_NE(requests, nullptr);
    EXPECT_FALSE(desktop.instance_listener_failure().has_value());
    // The claim that made this copy the primary does not count as a request to show.
    EXPECT_FALSE(requests->take_one());

    // Each start that comes after the App took the one before raises the
    // window again; starts that come while one is waiting fold into it.
    for (int start = 0; start < 2; ++start) {
        // This claim is itself the second start: it finds the port taken, and the running copy
        // hears of it. The listener takes that in on its own time, so the next line has to poll.
        EXPECT_EQ(desktop::claim_instance(port).role, desktop::InstanceRole::Secondary);
        EXPECT_TRUE(wait_until([&] { return requests->take_one(); })) << start;
    }
    // Each of the two requests must also wake the App, which may not be drawing when it comes.
    EXPECT_GE(gui->repaints, 2);
    for (int start = 0; start < 3; ++start)
        EXPECT_EQ(desktop::claim_instance(port).role, desktop::InstanceRole::Secondary);
    // Time for the listener to take in all three before the App looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Three starts leave one request: the first take gets it and the second finds nothing.
    EXPECT_TRUE(requests->take_one());
    EXPECT_FALSE(requests->take_one());
}

TEST(SystemDesktop, WithoutAListenerNothingEverAsksToShow)
{
    Parts parts;
    client::SystemDesktop desktop(parts.services(), std::nullopt);
    auto requests = desktop.spawn_instance_listener(std::make_shared<app::testing::FakeGui>());
    // The App gets an object that stays silent instead of null, so it can poll without a check.
    // Having no listener is not reported as a failure either.
    ASSERT_NE(requests, nullptr);
    EXPECT_FALSE(desktop.instance_listener_failure().has_value());
    EXPECT_FALSE(requests->take_one());
}

TEST(SystemDesktop, BrowserSignInDeliversTheTokenFromItsPort)
{
    Parts parts;
    client::SystemDesktop desktop(parts.services(), std::nullopt);
    auto gui = std::make_shared<app::testing::FakeGui>();
    auto sign_in = desktop.start_login_listener(gui);
    ASSERT_TRUE(sign_in.has_value()) << sign_in.error();
    auto port = (*sign_in)->port();
    ASSERT_NE(port, 0);
    EXPECT_FALSE((*sign_in)->take_token().has_value());

    auto connection = desktop::connect_loopback(port);
    ASSERT_TRUE(connection.has_value());
    // A listener that never reads or answers then fails the test after five seconds instead of
    // hanging it.
    desktop::set_io_timeout(*connection, 5s);
    // The request has to carry the state of this very attempt, so it is read from the attempt and
    // not made up.
    auto state = (*sign_in)->state();
    EXPECT_EQ(state.size(), 32u);
    desktop::send_all(*connection,
        fmt::format("GET /?token=abc%2Bdef&state={} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", state, port));
    std::optional<std::string> token;
    // The request is handled on the listener's thread, so the token has to be polled for. It is
    // kept in a variable outside the lambda for the check that follows.
    EXPECT_TRUE(wait_until([&] {
        token = (*sign_in)->take_token();
        return token.has_value();
    }));
    // The token travels percent-encoded in the address: %2B comes out as a plus sign.
    EXPECT_EQ(token, "abc+def");
    // The listener thread hands the token over before it asks for the repaint.
    EXPECT_TRUE(wait_until([&] { return gui->repaints >= 1; }));

    // Dropping the attempt closes its port.
    sign_in->reset();
    // A refused connection is the proof that the port is closed. It is polled because the listener
    // may need a moment to let go.
    EXPECT_TRUE(wait_until([&] { return !desktop::connect_loopback(port).has_value(); }, 2s));
}

TEST(SystemDesktop, SettingsLinksAndAutostartGoToTheDesktop)
{
    desktop::testing::TempDir home;
    // Settings go to the temporary folder, not to the user's own. As this is declared after the
    // folder, the variable is put back before the folder is removed.
    desktop::testing::ScopedEnv config_home("XDG_CONFIG_HOME", home.path().string());
    Parts parts;
    client::SystemDesktop desktop(parts.services(/*autostart=*/true), std::nullopt);

    // With no file written yet, loading gives the defaults.
    EXPECT_EQ(desktop.load_config(), app::Config {});
    app::Config changed;
    changed.base_url = "http://127.0.0.1:8080";
    changed.last_email = "ann@example.test";
    changed.theme = "paper";
    desktop.save_config(changed);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "moravine" / "config.json"));
    EXPECT_EQ(desktop.load_config(), changed);

    EXPECT_TRUE(desktop.autostart_enabled());
    // Changed behind the desktop's back, so the next answer shows that it asks the launcher again
    // and does not remember the first one.
    parts.launcher->set_autostart(desktop::Autostart::Disabled);
    EXPECT_FALSE(desktop.autostart_enabled());

    desktop.open_url("https://example.test/terms");
    desktop.open_url("javascript:alert(1)");
    // Only the web address came through; the script address was dropped before it reached the
    // opener.
    EXPECT_EQ(parts.links->opened(), (std::vector<std::string> { "https://example.test/terms" }));

    // No factory was set in Parts, which means a desktop without a tray and not an error.
    EXPECT_EQ(desktop.create_tray(std::make_shared<app::testing::FakeGui>()), nullptr);
}

TEST(SystemDesktop, WithoutASessionBusAFileDialogSaysNoneIsAvailable)
{
    Parts parts;
    std::optional<std::string> saved;
    // The text is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    if (char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        saved = address;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/moravine-no-bus", 1);
    client::SystemDesktop desktop(parts.services(), std::nullopt);
    auto [tx, rx] = net::make_channel<app::FileDialogReply>();
    desktop.show_file_dialog({ app::FileDialogKind::OpenMany, "Attach files", std::nullopt, {} }, 7, tx);
    EXPECT_TRUE(desktop.pick_files("Attach files", std::nullopt).empty());
    // Put back before the first assertion, since a failing ASSERT returns from the test at once
    // and would leave the dead address to the tests after it.
    if (saved)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto reply = rx.try_receive();
    ASSERT_TRUE(reply);
    // The reply carries the number given with the request, 7, so the App can tell which dialog it
    // belongs to.
    EXPECT_EQ(reply->id, 7u);
    ASSERT_FALSE(reply->paths);
    EXPECT_EQ(reply->paths.error(), "No file dialog is available on this desktop.");
}

TEST(SystemDesktop, ANotificationClickAsksToShowTheWindowAndWakesIt)
{
    Parts parts;
    // The click comes on the notifier's thread; the window loop may be
    // asleep, so the request must be followed by a wake-up.
    std::atomic<int> wakes { 0 };
    client::SystemDesktop desktop(parts.services(), std::nullopt, {}, [&wakes] { ++wakes; });
    auto [show_tx, show_rx] = net::make_channel<app::ShowWindow>();
    desktop.show_toast("Ann", "hi", show_tx);
    desktop.show_toast("Bo", "there", show_tx);
    auto shown = parts.notifications->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Bo");
    EXPECT_EQ(shown[1].body, "there");

    EXPECT_FALSE(show_rx.try_receive().has_value());
    // Showing a notification must neither ask for the window nor wake the loop; only a click does.
    EXPECT_EQ(wakes, 0);
    parts.notifications->activate(1);
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(show_rx.try_receive().has_value());
    // Both notifications share one queue, yet one click gives exactly one request.
    EXPECT_FALSE(show_rx.try_receive().has_value());
}

// Sends what the test queues; the desktop's adapter polls it.
class QueueTray final : public desktop::TrayIcon {
public:
    explicit QueueTray(desktop::Receiver<desktop::TrayAction> actions)
        : m_actions(std::move(actions))
    {
    }
    std::optional<desktop::TrayAction> poll_actions() override { return desktop::poll_tray_actions(m_actions); }

private:
    desktop::Receiver<desktop::TrayAction> m_actions;
};

TEST(SystemDesktop, TheTrayIsBuiltWithTheProgramsNamePictureAndRepaint)
{
    Parts parts;
    std::optional<desktop::TrayOptions> asked;
    auto [actions_tx, actions_rx] = desktop::make_channel<desktop::TrayAction>();
    // A std::function needs a callable that can be copied, while the receiver is moved from owner
    // to owner. So it sits behind a shared pointer and is moved out when the factory runs, which
    // makes this factory good for one tray.
    auto pending = std::make_shared<std::optional<desktop::Receiver<desktop::TrayAction>>>(std::move(actions_rx));
    parts.tray = [&, pending](desktop::TrayOptions options)
        -> util::Expected<std::unique_ptr<desktop::TrayIcon>, std::string> {
        asked = std::move(options);
        return std::unique_ptr<desktop::TrayIcon>(std::make_unique<QueueTray>(std::move(**pending)));
    };
    client::SystemDesktop desktop(parts.services(), std::nullopt, desktop::TrayPicture { 1, 1, { 1, 2, 3, 4 } });
    auto gui = std::make_shared<app::testing::FakeGui>();
    auto tray = desktop.create_tray(gui);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->application_id, "Moravine.App");
    EXPECT_EQ(asked->tooltip, "Moravine");
    EXPECT_EQ(asked->picture.rgba, (std::vector<std::uint8_t> { 1, 2, 3, 4 }));
    // The callback must lead to the gui that was given to create_tray, or a click on the tray
    // would wait for the next frame to be noticed.
    asked->repaint();
    EXPECT_EQ(gui->repaints, 1);

    actions_tx.send(desktop::TrayAction::Show);
    actions_tx.send(desktop::TrayAction::Quit);
    // One poll takes in everything that is queued and reports a single action: Show and Quit were
    // sent, Quit comes out, and the second poll finds nothing.
    EXPECT_EQ(tray->poll_actions(), app::TrayAction::Quit);
    EXPECT_EQ(tray->poll_actions(), std::nullopt);

    // A desktop without a watcher: no tray, and closing the window quits.
    parts.tray = [](desktop::TrayOptions) -> util::Expected<std::unique_ptr<desktop::TrayIcon>, std::string> {
        return util::unexpected(std::string("no status notifier watcher took the icon: none"));
    };
    // A new desktop is needed, because the first one was given a copy of the old factory.
    client::SystemDesktop without(parts.services(), std::nullopt);
    // The factory's error text does not reach the caller; it only sees that there is no tray.
    EXPECT_EQ(without.create_tray(gui), nullptr);
}

}

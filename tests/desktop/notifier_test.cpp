// Desktop notifications through libnotify, against a stand-in notification
// server on a private session bus: what the server receives, escaping for
// servers that read markup, and clicks.

#include "desktop/fake_notifier.h"
#include "desktop/libnotify_notifier.h"

#include "bus_session.h"

#include <nlohmann/json.hpp>

#include <atomic>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

TEST(NotificationMarkup, EveryMarkupCharacterBecomesAnEntity)
{
    struct Case {
        std::string_view text;
        std::string_view escaped;
    };
    // The ampersands that escaping adds must not be escaped again: "<" gives "&lt;", not
    // "&amp;lt;". Bytes outside the five markup characters, such as those of the emoji, pass
    // through.
    std::vector<Case> const cases = {
        { "plain text", "plain text" },
        { "<b>bold</b> & \"q\" 'a'", "&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot; &apos;a&apos;" },
        // Entities already in the text are text too.
        { "&amp;", "&amp;amp;" },
        { "emoji 😀 <", "emoji 😀 &lt;" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(escape_notification_markup(c.text), c.escaped) << c.text;
}

TEST(FakeNotifications, RecordAndClickOnce)
{
    FakeNotifier notifier;
    int clicks = 0;
    notifier.show({ "Ann", "hi" }, [&] { ++clicks; });
    notifier.activate(0);
    notifier.activate(0);
    // There is no notification at index 5; the call must be ignored, neither failing nor counting
    // as a click.
    notifier.activate(5);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(notifier.shown().size(), 1u);
    EXPECT_EQ(notifier.shown()[0].title, "Ann");
}

std::vector<nlohmann::json> wait_for_notifications(std::size_t count)
{
    std::vector<nlohmann::json> seen;
    testing::wait_until([&] {
        // Each poll reads the whole log again, so without clearing, earlier entries would be
        // counted twice.
        seen.clear();
        for (auto const& line : testing::stand_in_log())
            seen.push_back(nlohmann::json::parse(line));
        return seen.size() >= count;
    });
    return seen;
}

void play_user(char const* method, int id)
{
    testing::TestBus bus;
    // The cast matters because g_variant_new takes variable arguments and "(u)" reads an unsigned
    // 32-bit value. A reply belongs to this function and is released; a null one needs no release.
    if (auto* reply = bus.call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            "org.moravine.FakeNotifications", method, g_variant_new("(u)", static_cast<guint32>(id))))
        g_variant_unref(reply);
}

TEST(NotificationsOnTheBus, TheServerGetsOurNamesAndEscapedBodyAndClicksComeBack)
{
    // Only where this returns true does the rest run, on the private bus; otherwise the body ends
    // here.
    if (!testing::inside_private_bus("notifications"))
        return;
    LibnotifyNotifier notifier("Moravine.App");
    // Atomic, as a click may be reported on a thread other than the one that polls.
    std::atomic<int> first_clicks { 0 };
    std::atomic<int> second_clicks { 0 };
    notifier.show({ "Ann <admin>", "a < b & c" }, [&] { ++first_clicks; });
    notifier.show({ "Bo", "second" }, [&] { ++second_clicks; });

    auto shown = wait_for_notifications(2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["app_name"], "Moravine");
    // The summary is never read as markup; only the body is escaped.
    EXPECT_EQ(shown[0]["summary"], "Ann <admin>");
    EXPECT_EQ(shown[0]["body"], "a &lt; b &amp; c");
    // The constructor's name arrives as the desktop entry, while the app name shown to the user is
    // the plain "Moravine".
    EXPECT_EQ(shown[0]["desktop_entry"], "Moravine.App");
    // Actions are a flat list of key and label pairs. The key "default" is the one a server
    // invokes when the notification itself is clicked.
    EXPECT_EQ(shown[0]["actions"], nlohmann::json::array({ "default", "Open" }));

    // The user clicks the first and dismisses the second.
    play_user("Click", shown[0]["id"]);
    play_user("Dismiss", shown[1]["id"]);
    EXPECT_TRUE(testing::wait_until([&] { return first_clicks == 1; }));
    // A callback that must not come cannot be waited for, so this pause gives a wrong or repeated
    // one time to show up before the counts are compared.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(first_clicks.load(), 1);
    EXPECT_EQ(second_clicks.load(), 0);
}

TEST(NotificationsOnTheBus, PlainServersGetTheTextAsWritten)
{
    // Passed on to the stand-in server of the session.
    testing::ScopedEnv caps("MORAVINE_FAKE_CAPS", "body,actions");
    if (!testing::inside_private_bus("notifications"))
        return;
    LibnotifyNotifier notifier("Moravine.App");
    notifier.show({ "Ann", "a < b & c" }, {});
    auto shown = wait_for_notifications(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["body"], "a < b & c");
}

TEST(NotificationsOnTheBus, AFailureIsOneWarningWithoutTheText)
{
    testing::ScopedEnv refuse("MORAVINE_FAKE_REFUSE", "1");
    if (!testing::inside_private_bus("notifications"))
        return;
    testing::LogCapture log(logging::notify);
    LibnotifyNotifier notifier("Moravine.App");
    notifier.show({ "Ann", "secret words" }, {});
    // show() gives no result to check, so the failure is awaited in the log. The warning carries
    // the server's reason but must not repeat the message body.
    EXPECT_TRUE(testing::wait_until([&] { return log.text().find("could not show") != std::string::npos; }));
    EXPECT_THAT(log.text(), HasSubstr("warning could not show a notification: "));
    EXPECT_THAT(log.text(), HasSubstr("refused by the test"));
    EXPECT_THAT(log.text(), ::testing::Not(HasSubstr("secret words")));
}

TEST(NotificationsOnTheBus, NoServerIsAWarningToo)
{
    if (!testing::inside_private_bus("bare"))
        return;
    testing::LogCapture log(logging::notify);
    LibnotifyNotifier notifier("Moravine.App");
    notifier.show({ "Ann", "hi" }, {});
    // The limit is raised to 30 s here, so that a failure which is slow to be reported still
    // counts.
    EXPECT_TRUE(testing::wait_until(
        [&] { return log.text().find("warning could not show a notification: ") != std::string::npos; }, 30s));
}

}
}

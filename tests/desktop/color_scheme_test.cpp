// The desktop's light or dark preference through the settings portal: read
// at start, followed through SettingChanged, and nothing without a portal.

#include "desktop/color_scheme.h"

#include "bus_session.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace desktop {
namespace {

using namespace std::chrono_literals;

TEST(ColorScheme, ThePortalsThreeValuesAndNothingElse)
{
    // The mapping is checked on plain numbers, without a bus.
    EXPECT_EQ(color_scheme_from_value(0), ColorScheme::NoPreference);
    EXPECT_EQ(color_scheme_from_value(1), ColorScheme::Dark);
    EXPECT_EQ(color_scheme_from_value(2), ColorScheme::Light);
    // A number outside the three gives no value instead of NoPreference, so an unknown answer can
    // be told from a user who has no preference.
    EXPECT_EQ(color_scheme_from_value(3), std::nullopt);
    EXPECT_EQ(color_scheme_from_value(0xFFFFFFFF), std::nullopt);
}

// Makes the fake portal change its scheme, over the test's own connection. A failed call needs no
// handling here: with no error_text passed, TestBus::call records the failure itself and returns
// null.
void switch_scheme(testing::TestBus& bus, std::uint32_t scheme)
{
    GVariant* reply = bus.call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.moravine.FakePortal", "Switch", g_variant_new("(u)", scheme));
    if (reply)
        g_variant_unref(reply);
}

TEST(ColorScheme, ReadAtStartAndFollowedThroughTheChangeSignal)
{
    // The outer process ends here, since the nested run has already gone through the body below.
    if (!testing::inside_private_bus("portal"))
        return;
    std::atomic<int> changes { 0 };
    auto watcher = watch_color_scheme([&] { ++changes; });
    ASSERT_TRUE(watcher) << watcher.error();
    EXPECT_TRUE(testing::wait_until([&] { return (*watcher)->current() == ColorScheme::Dark; }));
    // The first value counts as a change too, from nothing to Dark.
    EXPECT_EQ(changes.load(), 1);

    testing::TestBus bus;
    switch_scheme(bus, 2);
    EXPECT_TRUE(testing::wait_until([&] { return (*watcher)->current() == ColorScheme::Light; }));
    // One change for the first read and one for the switch to Light.
    EXPECT_TRUE(testing::wait_until([&] { return changes.load() >= 2; }));
    switch_scheme(bus, 0);
    EXPECT_TRUE(testing::wait_until([&] { return (*watcher)->current() == ColorScheme::NoPreference; }));

    // Other settings and values the portal does not define change nothing.
    int before = changes.load();
    GVariant* reply = bus.call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.moravine.FakePortal", "Emit",
        g_variant_new("(ssv)", "org.freedesktop.appearance", "accent-color", g_variant_new_uint32(2)));
    if (reply)
        g_variant_unref(reply);
    // 7 must be ignored, and the switch to 1 after it serves as a marker. Signals from one sender
    // arrive in order, so once Dark shows, the accent-color signal and the 7 have been handled,
    // and the count may have grown by one only.
    switch_scheme(bus, 7);
    switch_scheme(bus, 1);
    EXPECT_TRUE(testing::wait_until([&] { return (*watcher)->current() == ColorScheme::Dark; }));
    EXPECT_EQ(changes.load(), before + 1);
}

TEST(ColorScheme, AnOlderPortalIsReadThroughRead)
{
    // Set before the nested run starts, so that its session inherits both; the outer process then
    // clears them for the tests that follow.
    setenv("MORAVINE_FAKE_PORTAL_VERSION", "1", 1);
    setenv("MORAVINE_FAKE_SCHEME", "2", 1);
    if (!testing::inside_private_bus("portal")) {
        unsetenv("MORAVINE_FAKE_PORTAL_VERSION");
        unsetenv("MORAVINE_FAKE_SCHEME");
        return;
    }
    auto watcher = watch_color_scheme({});
    ASSERT_TRUE(watcher) << watcher.error();
    EXPECT_TRUE(testing::wait_until([&] { return (*watcher)->current() == ColorScheme::Light; }));
}

TEST(ColorScheme, ABusWithoutAPortalReportsNothing)
{
    if (!testing::inside_private_bus("bare"))
        return;
    auto watcher = watch_color_scheme({});
    ASSERT_TRUE(watcher) << watcher.error();
    // There is no event to wait for when nothing is expected, so a fixed pause gives a late answer
    // time to show up.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ((*watcher)->current(), std::nullopt);
}

TEST(ColorScheme, NoSessionBusIsAnError)
{
    if (!testing::inside_private_bus("nobus"))
        return;
    // Without any bus the call itself fails, while a bus without a portal still gives a watcher,
    // only one with no value.
    EXPECT_FALSE(watch_color_scheme({}));
}

}
}

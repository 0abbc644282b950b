// The tray icon: what its menu and clicks mean, how the queue is read once
// per frame, and the StatusNotifierItem a panel sees on a private session
// bus with a stand-in watcher.

#include "desktop/tray_icon.h"
#include "desktop/tray_menu.h"

#include "bus_session.h"

#include <atomic>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(TrayPoll, QuitWinsAtOnceAndShowsFold)
{
    using A = TrayAction;
    struct Case {
        std::vector<A> queued;
        std::optional<A> first;
        // What a second poll finds: what stood behind a Quit.
        std::optional<A> second;
    };
    std::vector<Case> const cases = {
        { {}, std::nullopt, std::nullopt },
        // A click is a press and a release; a double click twice that.
        { { A::Show, A::Show, A::Show, A::Show }, A::Show, std::nullopt },
        { { A::Show, A::Quit, A::Show }, A::Quit, A::Show },
        { { A::Quit, A::Quit }, A::Quit, A::Quit },
    };
    for (auto const& c : cases) {
        auto [sender, receiver] = make_channel<TrayAction>();
        for (auto action : c.queued)
            sender.send(action);
        EXPECT_EQ(poll_tray_actions(receiver), c.first);
        EXPECT_EQ(poll_tray_actions(receiver), c.second);
    }
    // A queue whose senders are gone reads as empty.
    auto [sender, receiver] = make_channel<TrayAction>();
    sender.send(TrayAction::Show);
    sender.close();
    EXPECT_EQ(poll_tray_actions(receiver), TrayAction::Show);
    EXPECT_EQ(poll_tray_actions(receiver), std::nullopt);
}

TEST(TrayMenu, ItemsAndWhatTheirEventsMean)
{
    auto items = tray_menu_items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].label, "Open Moravine");
    EXPECT_EQ(items[1].kind, MenuItemKind::Separator);
    EXPECT_EQ(items[2].label, "Quit");

    struct Case {
        std::int32_t id;
        std::string_view event;
        std::optional<TrayAction> action;
    };
    std::vector<Case> const cases = {
        { items[0].id, "clicked", TrayAction::Show },
        { items[2].id, "clicked", TrayAction::Quit },
        { items[0].id, "hovered", std::nullopt },
        { items[2].id, "opened", std::nullopt },
        { items[1].id, "clicked", std::nullopt },
        { tray_menu_root, "clicked", std::nullopt },
        { 99, "clicked", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(action_for_menu_event(c.id, c.event), c.action) << c.id << " " << c.event;
    EXPECT_EQ(action_for_icon_click(IconClick::Primary), TrayAction::Show);
    EXPECT_EQ(action_for_icon_click(IconClick::Secondary), std::nullopt);
}

TEST(TrayPicture, RgbaBecomesBigEndianArgb)
{
    TrayPicture picture { 2, 1, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    EXPECT_EQ(argb_big_endian(picture), (std::vector<std::uint8_t> { 4, 1, 2, 3, 8, 5, 6, 7 }));
    picture.rgba.pop_back();
    EXPECT_TRUE(argb_big_endian(picture).empty());
    EXPECT_TRUE(argb_big_endian({}).empty());
}

struct Panel {
    testing::TestBus bus;
    std::string item;

    // The one item the watcher holds.
    // The first item the watcher holds; empty when it holds none.
    std::string registered_item()
    {
        auto registered = testing::printed(bus.property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
            "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"));
        if (!registered.starts_with("['"))
            return {};
        return registered.substr(2, registered.find('\'', 2) - 2);
    }

    void find_item()
    {
        item = registered_item();
        ASSERT_THAT(item, StartsWith("org.kde.StatusNotifierItem-"));
    }

    std::string item_property(char const* name)
    {
        return testing::printed(bus.property(item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", name));
    }

    void item_call(char const* method, GVariant* parameters)
    {
        if (auto* reply = bus.call(item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
                parameters))
            g_variant_unref(reply);
    }

    std::string menu_call(char const* method, GVariant* parameters, std::string* error = nullptr)
    {
        auto* reply = bus.call(item.c_str(), "/MenuBar", "com.canonical.dbusmenu", method, parameters, error);
        return reply ? testing::printed(reply) : "<error>";
    }

    void click_menu(std::int32_t id, char const* event = "clicked")
    {
        menu_call("Event", g_variant_new("(isvu)", id, event, g_variant_new_string(""), 0u));
    }
};

std::optional<TrayAction> poll_for(TrayIcon& icon, std::chrono::milliseconds wait = 2s)
{
    std::optional<TrayAction> action;
    testing::wait_until([&] { return (action = icon.poll_actions()).has_value(); }, wait);
    return action;
}

TEST(TrayOnTheBus, APanelSeesTheItemItsMenuAndTheirClicks)
{
    if (!testing::inside_private_bus("watcher"))
        return;
    std::atomic<int> repaints { 0 };
    TrayOptions options;
    options.application_id = "Moravine.App";
    options.picture = { 1, 1, { 10, 20, 30, 255 } };
    options.repaint = [&] { ++repaints; };
    auto icon = create_tray_icon(std::move(options));
    ASSERT_TRUE(icon.has_value()) << icon.error();

    Panel panel;
    ASSERT_NO_FATAL_FAILURE(panel.find_item());
    EXPECT_EQ(panel.item_property("Id"), "'Moravine.App'");
    EXPECT_EQ(panel.item_property("Status"), "'Active'");
    EXPECT_EQ(panel.item_property("ToolTip"), "('', [], 'Moravine', '')");
    // A left click must reach Activate instead of opening the menu.
    EXPECT_EQ(panel.item_property("ItemIsMenu"), "false");
    EXPECT_EQ(panel.item_property("Menu"), "'/MenuBar'");
    EXPECT_EQ(panel.item_property("IconPixmap"), "[(1, 1, [0xff, 0x0a, 0x14, 0x1e])]");

    EXPECT_EQ(panel.menu_call("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0))),
        "(1, (0, {'children-display': <'submenu'>}, [<(1, {'label': <'Open Moravine'>, 'enabled': <true>, "
        "'visible': <true>}, @av [])>, <(2, {'type': <'separator'>}, @av [])>, <(3, {'label': <'Quit'>, 'enabled': "
        "<true>, 'visible': <true>}, @av [])>]))");
    char const* label_only[] = { "label", nullptr };
    EXPECT_EQ(panel.menu_call("GetGroupProperties", g_variant_new("(@ai@as)",
                  g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0), g_variant_new_strv(label_only, 1))),
        "([(0, {}), (1, {'label': <'Open Moravine'>}), (2, {}), (3, {'label': <'Quit'>})],)");
    std::string error;
    EXPECT_EQ(panel.menu_call("GetLayout", g_variant_new("(ii@as)", 7, -1, g_variant_new_strv(nullptr, 0)), &error),
        "<error>");
    EXPECT_THAT(error, HasSubstr("no menu item 7"));

    // A left click arrives as Activate; the middle button and menu events
    // that are no clicks on an item do nothing.
    panel.item_call("Activate", g_variant_new("(ii)", 10, 10));
    panel.item_call("Activate", g_variant_new("(ii)", 10, 10));
    panel.item_call("SecondaryActivate", g_variant_new("(ii)", 10, 10));
    panel.item_call("ContextMenu", g_variant_new("(ii)", 10, 10));
    panel.click_menu(1, "hovered");
    panel.click_menu(2);
    EXPECT_EQ(poll_for(**icon), TrayAction::Show);
    EXPECT_EQ(icon->get()->poll_actions(), std::nullopt);
    EXPECT_EQ(repaints.load(), 2);

    // Quit chosen while a Show waits: Quit comes at once; what was sent
    // after it stays queued.
    panel.click_menu(1);
    panel.click_menu(3);
    panel.click_menu(1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(poll_for(**icon), TrayAction::Quit);
    EXPECT_EQ(icon->get()->poll_actions(), TrayAction::Show);

    // Dropping the icon takes its name off the bus, which is how the panel
    // learns that it is gone.
    icon->reset();
    EXPECT_TRUE(testing::wait_until([&] { return !panel.bus.name_has_owner(panel.item); }));
}

TEST(TrayOnTheBus, EveryMenuCallFreesWhatItBuilds)
{
    // Any peer on the session bus may call the menu as often as it likes,
    // so no answer, the refusals included, may leave memory behind. The
    // sanitizer build's leak check at exit is what judges this test; the
    // answers are checked in every build.
    if (!testing::inside_private_bus("watcher"))
        return;
    TrayOptions options;
    options.application_id = "Moravine.App";
    options.picture = { 1, 1, { 10, 20, 30, 255 } };
    auto icon = create_tray_icon(std::move(options));
    ASSERT_TRUE(icon.has_value()) << icon.error();
    Panel panel;
    ASSERT_NO_FATAL_FAILURE(panel.find_item());
    auto no_names = [] { return g_variant_new_strv(nullptr, 0); };
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(panel.menu_call("GetLayout", g_variant_new("(ii@as)", 1, -1, no_names())),
            "(1, (1, {'label': <'Open Moravine'>, 'enabled': <true>, 'visible': <true>}, []))");
        EXPECT_EQ(panel.menu_call("GetLayout", g_variant_new("(ii@as)", 0, 0, no_names())),
            "(1, (0, {'children-display': <'submenu'>}, []))");
        std::string error;
        EXPECT_EQ(panel.menu_call("GetLayout", g_variant_new("(ii@as)", 9, -1, no_names()), &error), "<error>");
        EXPECT_EQ(panel.menu_call("GetProperty", g_variant_new("(is)", 3, "label")), "(<'Quit'>,)");
        EXPECT_EQ(panel.menu_call("GetProperty", g_variant_new("(is)", 3, "icon-name"), &error), "<error>");
        EXPECT_EQ(panel.menu_call("EventGroup", g_variant_new_parsed("([(1, 'hovered', <''>, uint32 0), (8, 'clicked', <''>, uint32 0)],)")),
            "([8],)");
    }
}

TEST(TrayOnTheBus, APanelThatRestartsGetsTheIconAgain)
{
    if (!testing::inside_private_bus("watcher"))
        return;
    auto icon = create_tray_icon({});
    ASSERT_TRUE(icon.has_value()) << icon.error();
    Panel panel;
    ASSERT_NO_FATAL_FAILURE(panel.find_item());

    // The panel goes away, and a new one starts knowing no items.
    GVariant* owner = panel.bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"));
    ASSERT_NE(owner, nullptr);
    guint32 pid = 0;
    g_variant_get(owner, "(u)", &pid);
    g_variant_unref(owner);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(testing::wait_until([&] { return !panel.bus.name_has_owner("org.kde.StatusNotifierWatcher"); }));
    pid_t restarted = 0;
    char const* argv[] = { "/usr/bin/python3", MORAVINE_TEST_DIR "/fake_watcher.py", nullptr };
    ASSERT_EQ(::posix_spawn(&restarted, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    EXPECT_TRUE(testing::wait_until([&] {
        return panel.bus.name_has_owner("org.kde.StatusNotifierWatcher") && panel.registered_item() == panel.item;
    }, 10s));
    ::kill(restarted, SIGTERM);
    ::waitpid(restarted, nullptr, 0);
}

TEST(TrayOnTheBus, NoWatcherMeansNoTray)
{
    if (!testing::inside_private_bus("bare"))
        return;
    auto icon = create_tray_icon({});
    ASSERT_FALSE(icon.has_value());
    EXPECT_THAT(icon.error(), HasSubstr("no status notifier watcher"));
}

TEST(TrayOnTheBus, NoSessionBusMeansNoTray)
{
    if (!testing::inside_private_bus("nobus"))
        return;
    auto icon = create_tray_icon({});
    ASSERT_FALSE(icon.has_value());
    EXPECT_THAT(icon.error(), HasSubstr("no session bus"));
}

}
}

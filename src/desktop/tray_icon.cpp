/*
 * Exports two D-Bus objects, an icon and its menu, and turns what the panel calls on them into
 * tray actions. create_tray_icon builds the object, and start opens the bus, exports both objects,
 * takes a bus name, registers it with the watcher and only then starts the thread. Calls arrive in
 * static entry functions, which pick the icon or the menu handler by interface name. A click or
 * menu event passes through act into a channel and asks for a repaint; the UI thread empties that
 * channel in poll_actions. Destruction undoes the setup in shut_down.
 */
#include "desktop/tray_icon.h"

#include "desktop/bus_thread.h"
#include "desktop/session_bus.h"
#include "desktop/tray_menu.h"
#include "log/log.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <atomic>
#include <utility>
#include <unistd.h>

namespace desktop {

namespace {

// The path is fixed by convention: registration hands the watcher only a bus name, and hosts then
// look for the item here.
constexpr char const* item_path = "/StatusNotifierItem";
constexpr char const* menu_path = "/MenuBar";
constexpr char const* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr char const* watcher_path = "/StatusNotifierWatcher";
// Limit for each blocking bus call. start makes two in a row, the name request and the
// registration, so an unresponsive bus or watcher can hold up the creation of the icon for about
// twice this long.
constexpr int call_timeout_ms = 5000;

// GDBus checks incoming calls against this description before the handlers see them, so a new
// method or property has to be declared here as well as handled below. The format strings in
// menu_method must match these argument types exactly; "(ii@as)", for one, unpacks the three
// inputs of GetLayout.
constexpr char const* interfaces_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})"/><arg type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
    <signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
  </interface>
</node>)xml";

std::string error_text(GError* error)
{
    return gerror_text(error);
}

// Whether the host asked for a property of that name: an empty list means
// all of them.
bool wanted(GVariant* names, char const* name)
{
    // A null list also means all properties, which is how GetProperty gets the full set to look
    // one name up in.
    if (!names || g_variant_n_children(names) == 0)
        return true;
    GVariantIter iter;
    g_variant_iter_init(&iter, names);
    char const* each = nullptr;
    while (g_variant_iter_next(&iter, "&s", &each)) {
        if (g_strcmp0(each, name) == 0)
            return true;
    }
    return false;
}

// Returns a floating dictionary that the caller must put into a container or sink. A separator
// carries nothing but its type, so asking one for "label" gives an empty dictionary and not an
// error.
GVariant* menu_item_properties(TrayMenuItem const& item, GVariant* names)
{
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    if (item.kind == MenuItemKind::Separator) {
        if (wanted(names, "type"))
            g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
    } else {
        // GLib copies the text, so the temporary string may end with this statement.
        if (wanted(names, "label"))
            g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(std::string(item.label).c_str()));
        if (wanted(names, "enabled"))
            g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
        if (wanted(names, "visible"))
            g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&props);
}

GVariant* root_properties(GVariant* names)
{
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    if (wanted(names, "children-display"))
        g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&props);
}

// Items have no submenu, so the child list is empty, but the layout type still requires it to be
// there. The @ in the format hands over the floating dictionary and list, so neither needs a
// release here.
GVariant* item_layout(TrayMenuItem const& item, GVariant* names)
{
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    return g_variant_new("(i@a{sv}@av)", item.id, menu_item_properties(item, names), g_variant_builder_end(&children));
}

// The whole menu is one level deep, so any depth other than 0 gives the
// root with all its items.
GVariant* menu_layout(std::int32_t parent, std::int32_t depth, GVariant* names)
{
    // A single item ignores the depth, having no children to cut off. An unknown id gives null,
    // which GetLayout turns into an error reply.
    if (parent != tray_menu_root) {
        auto const* item = find_tray_menu_item(parent);
        if (!item)
            return nullptr;
        return item_layout(*item, names);
    }
    // Started only on the path that ends it: a builder left started holds
    // memory that nothing frees.
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // With depth 0 the root still comes back with its own properties, only with an empty child
    // list.
    if (depth != 0) {
        for (auto const& item : tray_menu_items())
            g_variant_builder_add(&children, "v", item_layout(item, names));
    }
    return g_variant_new("(i@a{sv}@av)", tray_menu_root, root_properties(names), g_variant_builder_end(&children));
}

// Wraps the pixels as the list of sizes the protocol wants, here with at most one entry: a 22 by
// 22 picture gives (22, 22, 1936 bytes). When argb_big_endian rejected the picture the list stays
// empty, so no entry ever states a size its bytes do not fill.
GVariant* pixmaps(std::vector<std::uint8_t> const& argb, TrayPicture const& picture)
{
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    if (!argb.empty()) {
        // Copies the bytes, so the reply does not depend on the lifetime of argb.
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        g_variant_builder_add(&list, "(ii@ay)", picture.width, picture.height, bytes);
    }
    return g_variant_builder_end(&list);
}

GVariant* empty_pixmaps()
{
    // With no children to take a type from, GLib must be told the element type.
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Shared by two threads that meet only in the channel: the bus callbacks run on the tray's thread
// and send, while the UI thread reads through poll_actions. The registration ids and
// m_watcher_lost have no lock, because they are used only during setup, teardown and in those
// callbacks.
class StatusNotifierIcon final : public TrayIcon {
public:
    // m_argb is computed from m_options and not from the parameter, which has been moved from by
    // then. That relies on m_options being declared before m_argb, since members are initialised
    // in declaration order.
    explicit StatusNotifierIcon(TrayOptions options)
        : m_options(std::move(options))
        , m_argb(argb_big_endian(m_options.picture))
    {
        auto [sender, receiver] = make_channel<TrayAction>();
        m_sender = std::move(sender);
        m_receiver = std::move(receiver);
    }

    // The callbacks hold a bare pointer to this object, so the registrations have to go before the
    // members do.
    ~StatusNotifierIcon() override { shut_down(); }

    util::Expected<void, std::string> start();

    std::optional<TrayAction> poll_actions() override { return poll_tray_actions(m_receiver); }

private:
public:
    // Public because icon_vtable, which stands outside the class, takes the addresses of these
    // two. The watcher callbacks are passed from inside a member function and can stay private.
    static void on_method_entry(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* on_property_entry(GDBusConnection*, char const* sender, char const* path, char const* interface,
        char const* property, GError** error, gpointer self);
private:
    static void on_watcher_appeared(GDBusConnection*, char const*, char const*, gpointer self);
    static void on_watcher_vanished(GDBusConnection*, char const*, gpointer self);

    void item_method(char const* method, GDBusMethodInvocation* invocation);
    void menu_method(char const* method, GVariant* parameters, GDBusMethodInvocation* invocation);
    GVariant* item_property(char const* property);
    GVariant* menu_property(char const* property);
    void act(std::optional<TrayAction> action);
    util::Expected<void, std::string> register_with_watcher();
    void shut_down();

    TrayOptions m_options;
    std::vector<std::uint8_t> m_argb;
    std::string m_bus_name;
    Sender<TrayAction> m_sender;
    Receiver<TrayAction> m_receiver;

    BusThread m_bus;
    GDBusNodeInfo* m_node { nullptr };
    // For all three ids 0 means not registered, which lets shut_down undo a start that stopped
    // half way.
    guint m_item_registration { 0 };
    guint m_menu_registration { 0 };
    guint m_watch { 0 };
    // Set once the watcher went away, so that its return (a panel restart)
    // registers the icon again.
    bool m_watcher_lost { false };
};

// One table serves both exported objects, and the entry functions tell them apart by interface
// name. There is no setter because the description declares every property as read-only.
GDBusInterfaceVTable const icon_vtable = {
    &StatusNotifierIcon::on_method_entry,
    &StatusNotifierIcon::on_property_entry,
    nullptr,
    {},
};

void StatusNotifierIcon::on_method_entry(GDBusConnection*, char const*, char const*, char const* interface,
    char const* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    auto& icon = *static_cast<StatusNotifierIcon*>(self);
    if (g_strcmp0(interface, "com.canonical.dbusmenu") == 0)
        icon.menu_method(method, parameters, invocation);
    else
        icon.item_method(method, invocation);
}

GVariant* StatusNotifierIcon::on_property_entry(GDBusConnection*, char const*, char const*, char const* interface,
    char const* property, GError** error, gpointer self)
{
    auto& icon = *static_cast<StatusNotifierIcon*>(self);
    GVariant* value = g_strcmp0(interface, "com.canonical.dbusmenu") == 0 ? icon.menu_property(property)
                                                                          : icon.item_property(property);
    // GDBus expects either a value or a filled-in error, so a null from the lookup cannot be
    // passed on alone.
    if (!value)
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return value;
}

// Clicks and menu events without a meaning arrive here as an empty action and end at once. The
// send comes before the repaint request, so that the frame it causes finds the action in the
// queue.
void StatusNotifierIcon::act(std::optional<TrayAction> action)
{
    if (!action)
        return;
    // The App may be gone already while the bus still delivers a click.
    if (m_sender.send(*action))
        request_repaint(m_options.repaint);
}

// Each path reaches the single reply at the end. The arguments, such as the click position, are
// not passed in because no action depends on them.
void StatusNotifierIcon::item_method(char const* method, GDBusMethodInvocation* invocation)
{
    if (g_strcmp0(method, "Activate") == 0)
        act(action_for_icon_click(IconClick::Primary));
    else if (g_strcmp0(method, "SecondaryActivate") == 0)
        act(action_for_icon_click(IconClick::Secondary));
    // ContextMenu is only called by hosts that cannot show the exported
    // menu themselves, and Scroll means nothing here: both are accepted
    // and ignored.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

// The handler owns the invocation and must answer it exactly once, which is why every branch
// replies and then returns. Values fetched with @ are references to release, while strings fetched
// with & point into parameters and must not be freed or kept past the call.
void StatusNotifierIcon::menu_method(char const* method, GVariant* parameters, GDBusMethodInvocation* invocation)
{
    if (g_strcmp0(method, "GetLayout") == 0) {
        gint32 parent = 0;
        gint32 depth = -1;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        GVariant* layout = menu_layout(parent, depth, names);
        // Released before the check so that the error path drops it too; the finished layout does
        // not refer to it.
        g_variant_unref(names);
        if (!layout) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                "no menu item %d", parent);
            return;
        }
        // The revision stays 1 because the menu never changes. The @ takes over the floating
        // layout, so only the reply holds it.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", 1u, layout));
        return;
    }
    if (g_strcmp0(method, "GetGroupProperties") == 0) {
        GVariant* ids = nullptr;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        GVariantBuilder result;
        g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
        // Ids that match neither the root nor an item add nothing, so the answer can be shorter
        // than the request; an id listed twice is answered twice.
        auto add = [&](std::int32_t id) {
            if (id == tray_menu_root)
                g_variant_builder_add(&result, "(i@a{sv})", id, root_properties(names));
            else if (auto const* item = find_tray_menu_item(id))
                g_variant_builder_add(&result, "(i@a{sv})", id, menu_item_properties(*item, names));
        };
        // An empty id list asks for everything: the root first, then the items in menu order.
        if (g_variant_n_children(ids) == 0) {
            add(tray_menu_root);
            for (auto const& item : tray_menu_items())
                add(item.id);
        } else {
            GVariantIter iter;
            g_variant_iter_init(&iter, ids);
            gint32 id = 0;
            while (g_variant_iter_next(&iter, "i", &id))
                add(id);
        }
        g_variant_unref(ids);
        g_variant_unref(names);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&result)));
        return;
    }
    if (g_strcmp0(method, "GetProperty") == 0) {
        gint32 id = 0;
        char const* name = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &name);
        auto const* item = find_tray_menu_item(id);
        GVariant* props = item ? menu_item_properties(*item, nullptr) : root_properties(nullptr);
        // The dictionary comes back floating. Sinking it gives this function a reference of its
        // own to drop, and the looked-up value has a separate one, so the dictionary can go before
        // the value is used.
        g_variant_ref_sink(props);
        // Takes the value out of its variant box and, with no type given, accepts any type. Null
        // means the entry has no such property, as with "label" on a separator.
        GVariant* value = g_variant_lookup_value(props, name, nullptr);
        g_variant_unref(props);
        if (!value) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                "no property %s on item %d", name, id);
            return;
        }
        // The tuple takes a reference of its own to the looked-up value.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        g_variant_unref(value);
        return;
    }
    if (g_strcmp0(method, "Event") == 0) {
        gint32 id = 0;
        char const* event = nullptr;
        GVariant* data = nullptr;
        guint32 timestamp = 0;
        g_variant_get(parameters, "(i&s@vu)", &id, &event, &data, &timestamp);
        // Only the id and the event name decide the action; the data and the timestamp are
        // unpacked just because the signature carries them.
        act(action_for_menu_event(id, event));
        g_variant_unref(data);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    // Handles each event as Event does, but collects unknown ids for the reply in place of failing
    // the whole call. With one known and one unknown id, the first is acted on and the second is
    // returned as an error.
    if (g_strcmp0(method, "EventGroup") == 0) {
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gint32 id = 0;
        char const* event = nullptr;
        GVariant* data = nullptr;
        guint32 timestamp = 0;
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, &data, &timestamp)) {
            // The root is not among the items find_tray_menu_item knows, so it is let through by
            // name.
            if (id != tray_menu_root && !find_tray_menu_item(id))
                g_variant_builder_add(&errors, "i", id);
            else
                act(action_for_menu_event(id, event));
            // g_variant_iter_next, unlike g_variant_iter_loop, leaves each unpacked value to the
            // caller, so this is needed on every round.
            g_variant_unref(data);
        }
        g_variant_iter_free(events);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
        return;
    }
    if (g_strcmp0(method, "AboutToShow") == 0) {
        // The menu never changes, so nothing needs a refresh.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        return;
    }
    if (g_strcmp0(method, "AboutToShowGroup") == 0) {
        g_dbus_method_invocation_return_value(invocation,
            g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
        return;
    }
    // A method that no branch knows still gets an answer, so that its caller does not wait for a
    // time-out.
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
        method);
}

GVariant* StatusNotifierIcon::item_property(char const* property)
{
    // The view makes the comparisons below go by content; comparing the raw pointers would compare
    // addresses.
    std::string_view name = property;
    if (name == "Category")
        return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
        return g_variant_new_string(m_options.application_id.c_str());
    if (name == "Title")
        return g_variant_new_string(m_options.tooltip.c_str());
    if (name == "Status")
        return g_variant_new_string("Active");
    if (name == "WindowId")
        return g_variant_new_int32(0);
    if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName"
        || name == "AttentionMovieName")
        return g_variant_new_string("");
    // The pixels were reordered once in the constructor, so each read only wraps them.
    if (name == "IconPixmap")
        return pixmaps(m_argb, m_options.picture);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
        return empty_pixmaps();
    if (name == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), m_options.tooltip.c_str(), "");
    if (name == "ItemIsMenu")
        return g_variant_new_boolean(FALSE);
    // Must be the path start exports the menu object on, since hosts follow this value to find it.
    if (name == "Menu")
        return g_variant_new_object_path(menu_path);
    return nullptr;
}

GVariant* StatusNotifierIcon::menu_property(char const* property)
{
    std::string_view name = property;
    if (name == "Version")
        return g_variant_new_uint32(3);
    if (name == "TextDirection")
        return g_variant_new_string("ltr");
    if (name == "Status")
        return g_variant_new_string("normal");
    if (name == "IconThemePath")
        return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

// Needs m_bus_name to be owned and both objects exported, because a host may query the icon as
// soon as the watcher announces it. It blocks for up to call_timeout_ms and runs both from start
// and, after a watcher restart, from the callback on the tray's thread. The content of the reply
// is not used.
util::Expected<void, std::string> StatusNotifierIcon::register_with_watcher()
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(m_bus.bus(), watcher_name, watcher_path, watcher_name,
        "RegisterStatusNotifierItem", g_variant_new("(s)", m_bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
        call_timeout_ms, nullptr, &error);
    if (!reply)
        return util::unexpected(fmt::format("no status notifier watcher took the icon: {}", error_text(error)));
    g_variant_unref(reply);
    return {};
}

void StatusNotifierIcon::on_watcher_appeared(GDBusConnection*, char const*, char const*, gpointer self)
{
    auto& icon = *static_cast<StatusNotifierIcon*>(self);
    // The watch also reports a watcher that was there from the beginning; the flag is still false
    // then, and the icon start registered is not registered twice. After a loss the exchange reads
    // true and clears the flag, so one return causes one registration.
    if (!std::exchange(icon.m_watcher_lost, false))
        return;
    if (auto registered = icon.register_with_watcher(); !registered)
        logging::logger(logging::tray).warn("{}", registered.error());
}

void StatusNotifierIcon::on_watcher_vanished(GDBusConnection*, char const*, gpointer self)
{
    // Also covers a watcher that went away between the registration in start and the start of the
    // watch: the first report is then a loss, and the next appearance registers the icon.
    static_cast<StatusNotifierIcon*>(self)->m_watcher_lost = true;
}

// The order matters: the objects are exported before the name is announced, and the thread starts
// last, once every step has worked. A failed step returns at once and cleans up nothing itself;
// the destructor removes whatever had been set up.
util::Expected<void, std::string> StatusNotifierIcon::start()
{
    if (auto opened = m_bus.open(); !opened)
        return opened;
    // Everything registered now dispatches on the tray's own context, which
    // only its thread runs.
    auto result = m_bus.on_context([&]() -> util::Expected<void, std::string> {
        GError* error = nullptr;
        // Kept until shut_down, because the interface descriptions looked up below belong to it.
        m_node = g_dbus_node_info_new_for_xml(interfaces_xml, &error);
        if (!m_node)
            return util::unexpected(fmt::format("tray interfaces: {}", error_text(error)));
        m_item_registration = g_dbus_connection_register_object(m_bus.bus(), item_path,
            g_dbus_node_info_lookup_interface(m_node, "org.kde.StatusNotifierItem"), &icon_vtable, this, nullptr,
            &error);
        if (!m_item_registration)
            return util::unexpected(fmt::format("could not export the tray icon: {}", error_text(error)));
        m_menu_registration = g_dbus_connection_register_object(m_bus.bus(), menu_path,
            g_dbus_node_info_lookup_interface(m_node, "com.canonical.dbusmenu"), &icon_vtable, this, nullptr, &error);
        if (!m_menu_registration)
            return util::unexpected(fmt::format("could not export the tray menu: {}", error_text(error)));

        static std::atomic<int> instances { 0 };
        // The process id separates programs and the counter separates icons within one: the second
        // icon of process 4321 asks for org.kde.StatusNotifierItem-4321-2. The counter is atomic
        // because icons may be created on different threads.
        m_bus_name = fmt::format("org.kde.StatusNotifierItem-{}-{}", ::getpid(), ++instances);
        GVariant* owned = g_dbus_connection_call_sync(m_bus.bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", m_bus_name.c_str(), 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
        if (!owned)
            return util::unexpected(fmt::format("could not own {}: {}", m_bus_name, error_text(error)));
        guint32 answer = 0;
        g_variant_get(owned, "(u)", &answer);
        g_variant_unref(owned);
        // 1: the primary owner.
        if (answer != 1)
            return util::unexpected(fmt::format("{} is taken", m_bus_name));

        if (auto registered = register_with_watcher(); !registered)
            return registered;
        // Set up after the first registration, so without a watcher start has already failed and
        // there is nothing to wait for.
        m_watch = g_bus_watch_name_on_connection(m_bus.bus(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
            &on_watcher_appeared, &on_watcher_vanished, this, nullptr);
        return {};
    });
    if (!result)
        return result;
    return m_bus.start("moravine-tray", "tray");
}

// Called once, from the destructor, since the ids and m_node keep their values afterwards. Each is
// tested because start may have failed before setting it. The sender closes last, after the
// callbacks that use it have been taken off the bus.
void StatusNotifierIcon::shut_down()
{
    // Closing the connection gives up the bus name, which is how the
    // watcher learns that the icon is gone.
    m_bus.stop([this] {
        // Removed first, so that a returning watcher does not register an icon that is being taken
        // down.
        if (m_watch)
            g_bus_unwatch_name(m_watch);
        if (m_item_registration)
            g_dbus_connection_unregister_object(m_bus.bus(), m_item_registration);
        if (m_menu_registration)
            g_dbus_connection_unregister_object(m_bus.bus(), m_menu_registration);
    });
    if (m_node)
        g_dbus_node_info_unref(m_node);
    m_sender.close();
}

}

util::Expected<std::unique_ptr<TrayIcon>, std::string> create_tray_icon(TrayOptions options)
{
    auto icon = std::make_unique<StatusNotifierIcon>(std::move(options));
    // On failure the unique_ptr destroys the icon on return, and its destructor takes back the
    // part of the setup that succeeded.
    if (auto started = icon->start(); !started)
        return util::unexpected(started.error());
    return std::unique_ptr<TrayIcon>(std::move(icon));
}

std::vector<std::uint8_t> argb_big_endian(TrayPicture const& picture)
{
    // The signs are tested first because a negative size would turn into a huge unsigned one. The
    // product is formed in size_t, as a 40000 by 40000 picture needs 6,400,000,000 bytes, more
    // than 32 bits hold.
    if (picture.width <= 0 || picture.height <= 0
        || picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
        return {};
    std::vector<std::uint8_t> argb(picture.rgba.size());
    // Moves alpha from the end of each pixel to its front: 10, 20, 30, 255 becomes 255, 10, 20,
    // 30. The size check above makes the length a multiple of 4, so i + 3 stays in range.
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        argb[i] = picture.rgba[i + 3];
        argb[i + 1] = picture.rgba[i];
        argb[i + 2] = picture.rgba[i + 1];
        argb[i + 3] = picture.rgba[i + 2];
    }
    return argb;
}

}

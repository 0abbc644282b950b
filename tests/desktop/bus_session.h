#pragma once

// For the tests that talk to stand-ins on a private session bus (see
// private_bus.sh): each such test runs itself again inside that session, and
// plays the other side of the bus (the panel, the user) with plain GDBus
// calls.

#include "test_helpers.h"

#include <gio/gio.h>
#include <gmock/gmock.h>

#include <fstream>
#include <string>

namespace desktop::testing {

// True inside the private session of the given mode, where the test body
// then runs. Outside, it runs this test in a new session of that mode,
// checks that it passed and returns false.
inline bool inside_private_bus(std::string const& mode)
{
    if (char const* current = std::getenv("MORAVINE_TEST_SESSION")) {
        EXPECT_EQ(current, mode);
        return true;
    }
    auto run = run_program({ "timeout", "120", "bash", MORAVINE_TEST_DIR "/private_bus.sh", mode, self_path(),
        "--gtest_filter=" + current_test_name() });
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr("[  PASSED  ] 1 test.")) << run.output;
    return false;
}

// The session bus of the test itself, separate from the one the code under
// test opens.
class TestBus {
public:
    TestBus()
    {
        GError* error = nullptr;
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        EXPECT_NE(m_bus, nullptr) << (error ? error->message : "");
        if (error)
            g_error_free(error);
    }
    ~TestBus()
    {
        if (m_bus)
            g_object_unref(m_bus);
    }
    TestBus(TestBus const&) = delete;
    TestBus& operator=(TestBus const&) = delete;

    // The reply, or null with the error's text in `error_text`. The caller
    // unrefs the reply.
    GVariant* call(char const* name, char const* path, char const* interface, char const* method,
        GVariant* parameters, std::string* error_text = nullptr)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, name, path, interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (!reply) {
            if (error_text)
                *error_text = error ? error->message : "";
            else
                ADD_FAILURE() << method << ": " << (error ? error->message : "");
        }
        if (error)
            g_error_free(error);
        return reply;
    }

    // One property's value, unboxed; the caller unrefs it.
    GVariant* property(char const* name, char const* path, char const* interface, char const* property)
    {
        GVariant* reply = call(name, path, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", interface, property));
        if (!reply)
            return nullptr;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

    bool name_has_owner(std::string const& name)
    {
        GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", name.c_str()));
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned;
    }

private:
    GDBusConnection* m_bus { nullptr };
};

// The text form of a value, for comparisons that read like the protocol.
inline std::string printed(GVariant* value)
{
    if (!value)
        return "<none>";
    gchar* text = g_variant_print(value, FALSE);
    std::string out = text;
    g_free(text);
    g_variant_unref(value);
    return out;
}

// The lines the stand-ins wrote so far.
inline std::vector<std::string> stand_in_log()
{
    std::vector<std::string> lines;
    char const* path = std::getenv("MORAVINE_FAKE_LOG");
    if (!path)
        return lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}

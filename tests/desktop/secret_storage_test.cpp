/*
 * Checks how the value of MORAVINE_SECRETS turns into a choice of secret storage, and that this
 * choice decides which backend system_services builds. The first test hands values straight to
 * secret_storage_from. The second goes through the real environment and the log, then stores and
 * loads a token.
 */
#include "desktop/libsecret_backend.h"
#include "desktop/memory_secret_backend.h"
#include "desktop/services.h"

#include "test_helpers.h"

#include <gmock/gmock.h>

namespace desktop {
namespace {

using ::testing::HasSubstr;

TEST(SecretStorage, TheVariableChoosesMemoryAndAnUnknownValueNeverMeansTheKeyring)
{
    struct Case {
        char const* name;
        char const* value;
        SecretStorage storage;
        char const* warning;
    };
    // Null, empty and the exact word "keyring" select the keyring. Matching is case-sensitive, so
    // "Memory" still ends up in memory, but with a warning. A line break in the value is shown as
    // a question mark, which keeps the warning on one line.
    Case const cases[] {
        { "unset", nullptr, SecretStorage::keyring, nullptr },
        { "empty", "", SecretStorage::keyring, nullptr },
        { "keyring", "keyring", SecretStorage::keyring, nullptr },
        { "memory", "memory", SecretStorage::memory, nullptr },
        { "a typo", "memroy", SecretStorage::memory, "MORAVINE_SECRETS=\"memroy\" is neither" },
        { "other case", "Memory", SecretStorage::memory, "MORAVINE_SECRETS=\"Memory\"" },
        { "a line break", "mem\nory", SecretStorage::memory, "MORAVINE_SECRETS=\"mem?ory\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto choice = secret_storage_from(c.value);
        EXPECT_EQ(choice.storage, c.storage);
        if (c.warning)
            EXPECT_THAT(choice.warning.value_or(""), HasSubstr(c.warning));
        else
            EXPECT_EQ(choice.warning, std::nullopt);
    }
}

TEST(SecretStorage, MemoryKeepsTheTokenWithoutAnyBusAndSaysSo)
{
    // No session bus at all: a keyring would fail here, memory does not.
    testing::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/moravine-no-bus");
    testing::ScopedEnv variable("MORAVINE_SECRETS", "memory");
    testing::LogCapture log(logging::token_store);
    auto storage = secret_storage_from_environment();
    EXPECT_THAT(log.text(), HasSubstr("info the session token is kept in memory only"));

    auto services = system_services(storage);
    // A failed cast ends the test here, before the token is written to some other backend.
    ASSERT_NE(dynamic_cast<MemorySecretBackend*>(services.secrets.get()), nullptr);
    ASSERT_TRUE(services.secrets->store("token-1"));
    auto loaded = services.secrets->load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, std::optional<std::string>("token-1"));

    // Called without an argument, system_services builds the keyring backend although the variable
    // still says memory, so a caller has to pass the choice on.
    EXPECT_NE(dynamic_cast<LibsecretBackend*>(system_services().secrets.get()), nullptr);
}

}
}

// These tests talk to a real Secret Service. Each one runs itself again
// inside its own private session (see private_session.sh), so no test ever
// touches the keyring of the person or machine running the suite.

#include "desktop/atomic_file.h"
#include "desktop/libsecret_backend.h"
#include "desktop/token_store.h"

#include "test_helpers.h"

#include <gmock/gmock.h>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// True inside the private session, where the test body then runs. Outside,
// it runs this test in a new session of the given kind, checks the outcome
// and returns false.
bool inside_session(std::string const& mode)
{
    // The variable tells the inner run from the outer one. Without it the inner run would start
    // yet another session instead of running the test body.
    if (char const* current = std::getenv("MORAVINE_TEST_SESSION")) {
        EXPECT_EQ(current, mode);
        return true;
    }
    // The timeout command ends an inner run that hangs after 150 seconds, and the filter limits
    // that run to the calling test.
    auto run = testing::run_program({ "timeout", "150", "bash", MORAVINE_TEST_DIR "/private_session.sh", mode,
        testing::self_path(), "--gtest_filter=" + testing::current_test_name() });
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // The exit code is not enough: a filter that matches no test also exits with 0. This line
    // proves that exactly one test ran and passed.
    EXPECT_THAT(run.output, HasSubstr("[  PASSED  ] 1 test.")) << run.output;
    return false;
}

// The stored token as the backend reads it; "<error>" when the read failed.
std::optional<std::string> loaded(LibsecretBackend& keyring)
{
    auto result = keyring.load();
    // Keeps three results apart: a token, nothing stored, and a failed read as error text. A
    // comparison with an empty optional therefore cannot pass because the read failed.
    return result ? *result : std::optional<std::string>("<error: " + result.error() + ">");
}

std::string secret_tool_lookup()
{
    auto run = testing::run_program({ "secret-tool", "lookup", "service", "Moravine", "user", "session-token" });
    return run.output;
}

std::optional<std::string> load_once(TokenStore& store)
{
    auto receiver = store.load({});
    EXPECT_TRUE(receiver.has_value());
    auto token = receiver->receive_for(10s);
    // An empty token could mean either "no token" or "no answer within 10 seconds". Waiting for
    // the receiver to finish separates them, since a load that never ends fails here.
    EXPECT_TRUE(testing::wait_until([&] { return receiver->is_finished(); }, 10s));
    return token;
}

// Every file below HOME that holds the text, to prove nothing fell back to
// a plaintext file.
std::vector<std::string> files_holding(std::string const& text)
{
    std::vector<std::string> found;
    std::error_code error;
    // With the error code passed in, a start folder that cannot be opened gives an empty walk
    // instead of an exception.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(std::getenv("HOME"), error)) {
        if (!entry.is_regular_file())
            continue;
        auto bytes = read_whole_file(entry.path());
        if (bytes && bytes->find(text) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

TEST(Keyring, StoresLoadsReplacesAndDeletesTheToken)
{
    if (!inside_session("unlocked"))
        return;
    LibsecretBackend keyring;
    // A new session starts with nothing stored, and that has to read as "no token", not as an
    // error.
    EXPECT_EQ(loaded(keyring), std::optional<std::string>());
    ASSERT_TRUE(keyring.store("token-one").has_value());
    EXPECT_EQ(loaded(keyring), std::optional<std::string>("token-one"));
    // Other tools find it under the documented attributes.
    EXPECT_EQ(secret_tool_lookup(), "token-one");

    ASSERT_TRUE(keyring.store("token-two \xF0\x9F\x98\x80").has_value());
    EXPECT_EQ(loaded(keyring), std::optional<std::string>("token-two \xF0\x9F\x98\x80"));
    auto search = testing::run_program({ "secret-tool", "search", "--all", "service", "Moravine", "user", "session-token" });
    // secret-tool heads each item it finds with its path in square brackets, so one bracket means
    // one item: the second store replaced the first instead of adding to it.
    EXPECT_EQ(std::count(search.output.begin(), search.output.end(), '['), 1) << search.output;

    EXPECT_TRUE(keyring.erase().has_value());
    EXPECT_EQ(loaded(keyring), std::optional<std::string>());
    EXPECT_EQ(secret_tool_lookup(), "");
    // Erasing again when nothing is left still succeeds, so callers need not check first.
    EXPECT_TRUE(keyring.erase().has_value());

    // The explicit length of 9 keeps the zero byte inside the string (3 + 1 + 5). Such a token
    // must be refused, because handling it as a C string would cut it to "cut".
    EXPECT_FALSE(keyring.store(std::string("cut\0short", 9)).has_value());
}

TEST(Keyring, SaveAndDeleteRunInTheOrderAsked)
{
    if (!inside_session("unlocked"))
        return;
    {
        TokenStore store(std::make_shared<LibsecretBackend>());
        store.save("signed-in");
        EXPECT_EQ(load_once(store), std::optional<std::string>("signed-in"));
        // These four requests are queued without waiting. Only if they run in this order does the
        // keyring end up empty; an erase overtaken by a save would leave "again" or "third"
        // behind.
        store.save("again");
        store.erase();
        store.save("third");
        store.erase();
    }
    // The store has just been destroyed, so this also requires its destructor to finish the queued
    // work before it returns.
    EXPECT_EQ(secret_tool_lookup(), "");
    // A new store has no copy in memory, so its answer comes from the keyring.
    TokenStore next_run(std::make_shared<LibsecretBackend>());
    EXPECT_EQ(load_once(next_run), std::nullopt);
}

TEST(Keyring, StoredEmptySecretLoadsAsNoToken)
{
    if (!inside_session("unlocked"))
        return;
    // Puts an item with zero bytes under the attributes the backend looks for, so the lookup finds
    // something, yet there is no token in it.
    auto stored = testing::run_program({ "bash", "-c", "printf '' | secret-tool store --label=empty service Moravine user session-token" });
    ASSERT_EQ(stored.exit_code, 0) << stored.output;
    TokenStore store(std::make_shared<LibsecretBackend>());
    EXPECT_EQ(load_once(store), std::nullopt);
}

TEST(Keyring, WithoutKeyringTheTokenStaysInMemory)
{
    if (!inside_session("none"))
        return;
    // Capturing starts before the store exists, so a warning from its first save cannot be missed.
    testing::LogCapture log(logging::token_store);
    auto started = std::chrono::steady_clock::now();
    {
        TokenStore store(std::make_shared<LibsecretBackend>(3s));
        store.save("no-keyring-token");
        EXPECT_EQ(load_once(store), std::optional<std::string>("no-keyring-token"));
        store.erase();
        // The erase has to clear the copy in memory too, even though there is no keyring to delete
        // from.
        EXPECT_EQ(load_once(store), std::nullopt);
    }
    // Taken after the block, so the time includes destroying the store, which must not hang
    // either.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_THAT(log.text(), HasSubstr("warning could not store the session token: "));
    EXPECT_THAT(log.text(), HasSubstr("kept in memory only"));
    EXPECT_THAT(log.text(), Not(HasSubstr("no-keyring-token")));
    EXPECT_THAT(files_holding("no-keyring-token"), ::testing::IsEmpty());
}

TEST(Keyring, LockedKeyringWithoutPromptNeverBlocks)
{
    if (!inside_session("locked"))
        return;
    testing::LogCapture log(logging::token_store);
    auto started = std::chrono::steady_clock::now();
    TokenStore store(std::make_shared<LibsecretBackend>(2s));
    store.save("locked-out-token");
    EXPECT_EQ(load_once(store), std::optional<std::string>("locked-out-token"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // The load was asked for after the save and has been answered, so the save has already failed
    // and logged its warning by now.
    EXPECT_THAT(log.text(), HasSubstr("kept in memory only"));
    EXPECT_THAT(log.text(), Not(HasSubstr("locked-out-token")));
    EXPECT_THAT(files_holding("locked-out-token"), ::testing::IsEmpty());
}

TEST(Keyring, KeyringThatNeverAnswersTimesOut)
{
    if (!inside_session("silent"))
        return;
    LibsecretBackend keyring(300ms);
    auto started = std::chrono::steady_clock::now();
    auto stored = keyring.store("t");
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "the keyring did not answer in time");
    // The load must report an error here. Returning "no token" would make a stuck keyring look
    // like a signed-out user.
    EXPECT_FALSE(keyring.load().has_value());
    EXPECT_FALSE(keyring.erase().has_value());
    // Three calls, each cancelled at its time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    testing::LogCapture log(logging::token_store);
    TokenStore store(std::make_shared<LibsecretBackend>(300ms));
    store.save("stuck-token");
    EXPECT_EQ(load_once(store), std::optional<std::string>("stuck-token"));
    EXPECT_THAT(log.text(), HasSubstr("could not store the session token: the keyring did not answer in time"));
}

}
}

/*
 * Tests TokenStore against a backend that can hold calls, record them and act as if there were no
 * keyring. Saves, erases and loads are queued and run in order away from the caller, so a load
 * sees the outcome of what was queued before it, and destroying the store finishes the queue.
 * Without a keyring the store keeps the token itself, and that copy ends with the store.
 */
#include "desktop/memory_secret_backend.h"
#include "desktop/token_store.h"

#include "test_helpers.h"

#include <gmock/gmock.h>

#include <atomic>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Call = MemorySecretBackend::Call;

// Loads through the store and waits for the outcome: the token, or nothing
// once the queue closed without one.
std::optional<std::string> load_once(TokenStore& store, int* repaints = nullptr)
{
    auto counter = std::make_shared<std::atomic<int>>(0);
    auto receiver = store.load([counter] { ++*counter; });
    EXPECT_TRUE(receiver.has_value());
    auto token = receiver->receive_for(5s);
    // A missing token counts only if the queue has finished too, so a load that hangs fails here
    // instead of passing for "no token". Waiting for the counter settles it before it is copied
    // out.
    EXPECT_TRUE(testing::wait_until([&] { return receiver->is_finished() && *counter == 1; }));
    if (repaints)
        *repaints = *counter;
    return token;
}

TEST(TokenStore, SavesLoadsAndErases)
{
    auto backend = std::make_shared<MemorySecretBackend>();
    TokenStore store(backend);
    int repaints = 0;
    EXPECT_EQ(load_once(store, &repaints), std::nullopt);
    // The callback runs even when the load finds nothing.
    EXPECT_EQ(repaints, 1);
    store.save("first");
    store.save("second");
    // No wait is needed after the saves: the load is queued behind both, and the later save wins.
    EXPECT_EQ(load_once(store), std::optional<std::string>("second"));
    store.erase();
    EXPECT_EQ(load_once(store), std::nullopt);
    EXPECT_EQ(backend->secret(), std::nullopt);
}

TEST(TokenStore, StoredEmptySecretIsNoToken)
{
    auto backend = std::make_shared<MemorySecretBackend>();
    // The backend does hold a value here, unlike with nullopt; it is the store that turns the
    // empty string into no token.
    backend->set_secret("");
    TokenStore store(backend);
    EXPECT_EQ(load_once(store), std::nullopt);
}

TEST(TokenStore, SignOutDeleteIsNeverOvertakenByAnOlderSave)
{
    auto backend = std::make_shared<MemorySecretBackend>();
    {
        TokenStore store(backend);
        // The keyring is slow to take the token of the sign-in...
        backend->hold(Call::Store);
        store.save("token-of-the-sign-in");
        // ...and the user signs out meanwhile.
        store.erase();
        std::this_thread::sleep_for(50ms);
        // A held call is not recorded until it is released, so the empty list also shows that the
        // erase has not slipped past the save.
        EXPECT_TRUE(backend->calls().empty());
        // Release before the scope ends, because the store's destructor finishes the queue and
        // would wait on the held call.
        backend->release();
    }
    // The store's end ran what was queued, in order.
    EXPECT_THAT(backend->calls(), ElementsAre("store", "erase"));
    EXPECT_EQ(backend->secret(), std::nullopt);
}

TEST(TokenStore, BlockedKeyringDoesNotBlockTheCaller)
{
    auto backend = std::make_shared<MemorySecretBackend>();
    backend->hold(Call::Store);
    TokenStore store(backend);
    auto started = std::chrono::steady_clock::now();
    store.save("t");
    store.erase();
    auto receiver = store.load({});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    // The load stands behind the held save, so the three calls returned while their work was still
    // pending.
    EXPECT_FALSE(receiver->is_finished());
    backend->release();
    EXPECT_TRUE(testing::wait_until([&] { return receiver->is_finished(); }));
}

TEST(TokenStore, WithoutKeyringTheTokenLivesInMemoryOnly)
{
    auto backend = std::make_shared<MemorySecretBackend>(MemorySecretBackend::Availability::Missing);
    testing::LogCapture log(logging::token_store);
    {
        TokenStore store(backend);
        store.save("secret-token-value");
        EXPECT_EQ(load_once(store), std::optional<std::string>("secret-token-value"));
        EXPECT_THAT(log.text(), HasSubstr("warning could not store the session token: no keyring"));
        EXPECT_THAT(log.text(), HasSubstr("warning the session token is kept in memory only"));
        store.erase();
        EXPECT_EQ(load_once(store), std::nullopt);

        // Once the keyring is back, a save goes there and the memory copy is gone.
        store.save("in-memory");
        backend->set_availability(MemorySecretBackend::Availability::Available);
        store.save("in-keyring");
        EXPECT_EQ(load_once(store), std::optional<std::string>("in-keyring"));
        // Emptying the backend directly exposes a leftover copy: had "in-memory" survived the
        // later save, the next load could return it.
        backend->set_secret(std::nullopt);
        EXPECT_EQ(load_once(store), std::nullopt);
    }
    // A new run has nothing: the token was never written anywhere else.
    backend->set_availability(MemorySecretBackend::Availability::Missing);
    TokenStore next_run(backend);
    EXPECT_EQ(load_once(next_run), std::nullopt);
    // The capture has run since the start of the test, so this covers the warnings of both stores.
    EXPECT_THAT(log.text(), Not(HasSubstr("secret-token-value")));
    EXPECT_THAT(log.text(), Not(HasSubstr("in-memory")));
}

}
}

#pragma once

// The stored session token. One worker thread, "moravine-token", runs every
// keyring call in the order the App asked for them: a save queued after a
// sign-in and a delete queued by the sign-out that follows can never swap
// places, so signing out always leaves no token behind. Calls that block (a
// keyring waiting on an unlock prompt) hold up only the worker, never the UI.
//
// There is no plaintext fallback: when the keyring cannot take the token, it
// is kept in memory for this run only, with a warning.

#include "desktop/channel.h"
#include "desktop/repaint.h"
#include "desktop/secret_backend.h"
#include "util/expected.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace desktop {

class TokenStore {
public:
    explicit TokenStore(std::shared_ptr<SecretBackend> backend);
    // Runs what is still queued (a sign-out's delete included), then ends the
    // worker. Each keyring call is bounded by the backend's time-out.
    ~TokenStore();

    TokenStore(TokenStore const&) = delete;
    TokenStore& operator=(TokenStore const&) = delete;

    // Queues loading the stored token. A stored, non-empty token arrives on
    // the receiver; the queue then closes either way and a repaint is asked
    // for. An error when the worker could not be started: the App then starts
    // signed out.
    util::Expected<Receiver<std::string>, std::string> load(RepaintRequest repaint);

    // Queues storing the token, replacing the stored one.
    void save(std::string token);

    // Queues removing the stored token (and the one kept in memory).
    void erase();

private:
    using Job = std::function<void()>;

    void submit(Job job);
    void worker_loop();

    void load_now(Sender<std::string> sender, RepaintRequest const& repaint);
    void save_now(std::string const& token);
    void erase_now();

    std::shared_ptr<SecretBackend> m_backend;
    // Touched only by whoever runs the jobs: the worker, or the caller when
    // the worker could not be started.
    std::optional<std::string> m_memory_token;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping { false };
    std::thread m_worker;
};

}

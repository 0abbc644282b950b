/*
 * Turns each request into a closure that one worker thread runs from a first-in, first-out queue.
 * m_mutex guards the queue and the stop flag; the backend calls and the token kept in memory need
 * no lock, because the jobs run one after another. When the thread cannot be started, save and
 * erase do their work on the caller's thread and load returns an error.
 */
#include "desktop/token_store.h"

#include "log/log.h"
#include "util/thread_name.h"

namespace desktop {

TokenStore::TokenStore(std::shared_ptr<SecretBackend> backend)
    : m_backend(std::move(backend))
{
    try {
        // Started in the body, once the mutex, queue and flag the loop uses exist. A failure
        // leaves m_worker not joinable, which submit and load test for.
        m_worker = std::thread([this] { worker_loop(); });
    } catch (std::system_error const& error) {
        logging::logger(logging::token_store).warn("could not start the token worker: {}", error.what());
    }
}

TokenStore::~TokenStore()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void TokenStore::submit(Job job)
{
    if (!m_worker.joinable()) {
        // Without the worker the call runs here; it is bounded by the
        // backend's time-out.
        job();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void TokenStore::worker_loop()
{
    util::set_thread_name("moravine-token");
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            // Only an empty queue ends the loop: with the stop flag set and two jobs left, both
            // still run before the return.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs unlocked, so submit can queue more work during a slow keyring call.
        job();
    }
}

util::Expected<Receiver<std::string>, std::string> TokenStore::load(RepaintRequest repaint)
{
    if (!m_worker.joinable())
        return util::unexpected(std::string("the token worker is not running"));
    auto [sender, receiver] = make_channel<std::string>();
    // The job is copyable for std::function, so the sender travels in a
    // shared box and is dropped by the job itself.
    auto box = std::make_shared<std::optional<Sender<std::string>>>(std::move(sender));
    submit([this, box, repaint = std::move(repaint)] {
        load_now(std::move(**box), repaint);
        box->reset();
    });
    return std::move(receiver);
}

void TokenStore::save(std::string token)
{
    submit([this, token = std::move(token)] { save_now(token); });
}

void TokenStore::erase()
{
    submit([this] { erase_now(); });
}

void TokenStore::load_now(Sender<std::string> sender, RepaintRequest const& repaint)
{
    // A token in memory means the last store failed, so it is newer than what the keyring holds
    // and is used first.
    std::optional<std::string> token = m_memory_token;
    if (!token) {
        auto loaded = m_backend->load();
        if (loaded)
            token = std::move(*loaded);
        else
            logging::logger(logging::token_store).warn("could not read the session token: {}", loaded.error());
    }
    // An empty secret counts as no token.
    if (token && !token->empty())
        sender.send(std::move(*token));
    else
        logging::logger(logging::token_store).debug("no stored session token");
    // Closed before the repaint is asked for, so the frame it causes can see that nothing more
    // will come.
    sender.reset();
    request_repaint(repaint);
}

void TokenStore::save_now(std::string const& token)
{
    auto stored = m_backend->store(token);
    if (stored) {
        m_memory_token.reset();
        return;
    }
    auto& log = logging::logger(logging::token_store);
    log.warn("could not store the session token: {}", stored.error());
    log.warn("the session token is kept in memory only; the next start asks for a sign-in");
    m_memory_token = token;
}

void TokenStore::erase_now()
{
    m_memory_token.reset();
    if (auto erased = m_backend->erase(); !erased)
        logging::logger(logging::token_store).debug("could not delete the session token: {}", erased.error());
}

}

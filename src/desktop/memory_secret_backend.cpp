/*
 * Keeps one secret in memory and plays a keyring around it, with one mutex guarding the secret,
 * the availability, the held kind and the call log. Each of load, store and erase first waits out
 * a hold, then takes the mutex, logs its name and only then looks at the availability, so a call
 * that fails for a missing keyring is logged too. The remaining methods let a test set up or read
 * that same state from another thread.
 */
#include "desktop/memory_secret_backend.h"

namespace desktop {

void MemorySecretBackend::wait_if_held(Call call)
{
    std::unique_lock lock(m_mutex);
    // The wait gives up the mutex while it sleeps, so release() can get in. With nothing held, the
    // empty m_held differs from every call and this passes at once.
    m_released.wait(lock, [&] { return m_held != call; });
}

util::Expected<std::optional<std::string>, std::string> MemorySecretBackend::load()
{
    wait_if_held(Call::Load);
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("load");
    if (m_availability == Availability::Missing)
        return util::unexpected(std::string("no keyring"));
    return m_secret;
}

util::Expected<void, std::string> MemorySecretBackend::store(std::string const& secret)
{
    wait_if_held(Call::Store);
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("store");
    if (m_availability == Availability::Missing)
        return util::unexpected(std::string("no keyring"));
    m_secret = secret;
    return {};
}

util::Expected<void, std::string> MemorySecretBackend::erase()
{
    wait_if_held(Call::Erase);
    std::lock_guard lock(m_mutex);
    m_calls.emplace_back("erase");
    if (m_availability == Availability::Missing)
        return util::unexpected(std::string("no keyring"));
    m_secret.reset();
    return {};
}

std::optional<std::string> MemorySecretBackend::secret() const
{
    std::lock_guard lock(m_mutex);
    return m_secret;
}

void MemorySecretBackend::set_secret(std::optional<std::string> secret)
{
    std::lock_guard lock(m_mutex);
    m_secret = std::move(secret);
}

void MemorySecretBackend::set_availability(Availability availability)
{
    std::lock_guard lock(m_mutex);
    m_availability = availability;
}

void MemorySecretBackend::hold(Call call)
{
    std::lock_guard lock(m_mutex);
    m_held = call;
}

void MemorySecretBackend::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_held.reset();
    }
    m_released.notify_all();
}

std::vector<std::string> MemorySecretBackend::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

}

#pragma once

// A keyring kept in memory, for the App's tests and the token store's own.
// It can play a keyring that is missing, and it can hold a call until the
// test releases it, to show in which order the token store runs its calls.

#include "desktop/secret_backend.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace desktop {

class MemorySecretBackend final : public SecretBackend {
public:
    enum class Availability {
        Available,
        Missing,
    };

    explicit MemorySecretBackend(Availability availability = Availability::Available)
        : m_availability(availability)
    {
    }

    util::Expected<std::optional<std::string>, std::string> load() override;
    util::Expected<void, std::string> store(std::string const& secret) override;
    util::Expected<void, std::string> erase() override;

    std::optional<std::string> secret() const;
    void set_secret(std::optional<std::string> secret);
    void set_availability(Availability availability);

    enum class Call {
        Load,
        Store,
        Erase,
    };

    // While a kind of call is held, such calls wait until release() before
    // they do anything.
    void hold(Call call);
    void release();

    // "load", "store" and "erase", in the order the calls finished.
    std::vector<std::string> calls() const;

private:
    void wait_if_held(Call call);

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    Availability m_availability;
    std::optional<Call> m_held;
    std::optional<std::string> m_secret;
    std::vector<std::string> m_calls;
};

}

#pragma once

// The session token in the desktop's keyring, through the Secret Service
// (attributes service "Moravine" and user "session-token"). Each call runs
// on the calling thread with its own time-out, because a keyring that wants
// to show an unlock prompt can otherwise block for as long as the prompt is
// open, or forever when no prompt can be shown.

#include "desktop/secret_backend.h"

#include <chrono>

namespace desktop {

class LibsecretBackend final : public SecretBackend {
public:
    explicit LibsecretBackend(std::chrono::milliseconds timeout = std::chrono::seconds(5))
        : m_timeout(timeout)
    {
    }

    util::Expected<std::optional<std::string>, std::string> load() override;
    util::Expected<void, std::string> store(std::string const& secret) override;
    util::Expected<void, std::string> erase() override;

private:
    std::chrono::milliseconds m_timeout;
};

}

#pragma once

// Where the session token is kept between runs: one secret, found by fixed
// attributes. The token never goes to a file of ours; when no keyring
// answers, the token store keeps it in memory only.

#include "util/expected.h"

#include <optional>
#include <string>

namespace desktop {

class SecretBackend {
public:
    virtual ~SecretBackend() = default;

    // The stored secret, nothing when none is stored, or the error text.
    virtual util::Expected<std::optional<std::string>, std::string> load() = 0;
    // Stores the secret, replacing the one stored before.
    virtual util::Expected<void, std::string> store(std::string const& secret) = 0;
    // Removes the stored secret; removing a missing one is no error.
    virtual util::Expected<void, std::string> erase() = 0;
};

}

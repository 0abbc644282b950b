#include "desktop/secret_storage.h"

#include "log/log.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string_view>

namespace desktop {

SecretStorageChoice secret_storage_from(char const* value)
{
    std::string_view text = value ? value : "";
    if (text.empty() || text == "keyring")
        return { SecretStorage::keyring, std::nullopt };
    if (text == "memory")
        return { SecretStorage::memory, std::nullopt };
    // The value is the user's own setting, not a secret: it is shown, so
    // that a typo is found, with control characters left out of the log.
    std::string shown;
    for (char c : text.substr(0, 40))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return { SecretStorage::memory,
        fmt::format("{}=\"{}\" is neither \"memory\" nor \"keyring\"; the session token is kept in memory only",
            secret_storage_variable, shown) };
}

SecretStorage secret_storage_from_environment()
{
    auto choice = secret_storage_from(std::getenv(secret_storage_variable));
    auto& log = logging::logger(logging::token_store);
    if (choice.warning)
        log.warn("{}", *choice.warning);
    else if (choice.storage == SecretStorage::memory)
        log.info("the session token is kept in memory only ({}=memory); the keyring is not used", secret_storage_variable);
    return choice.storage;
}

}

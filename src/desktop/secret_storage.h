#pragma once

// Where the session token is kept: the Secret Service (the user's keyring)
// or, with MORAVINE_SECRETS=memory in the environment at start, this
// process's memory only, so that the next start asks for a sign-in. The demo
// uses memory: it runs on the user's own session bus for notifications, the
// tray and the file dialogs, and must never read or write the user's keyring.
//
// The program takes no command-line arguments, and the environment is how it
// is already told its log filter; a variable is also what a launcher or a
// script sets without editing the settings file.

#include <optional>
#include <string>

namespace desktop {

enum class SecretStorage { keyring, memory };

struct SecretStorageChoice {
    SecretStorage storage { SecretStorage::keyring };
    // Said in the log when the value was not understood.
    std::optional<std::string> warning;
};

inline constexpr char const* secret_storage_variable = "MORAVINE_SECRETS";

// From the variable's value (null when unset). An unknown value keeps the
// token in memory: whoever set it wanted something other than the keyring.
SecretStorageChoice secret_storage_from(char const* value);

// Reads the variable and logs the choice when it is not the keyring.
SecretStorage secret_storage_from_environment();

}

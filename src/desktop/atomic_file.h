#pragma once

// Replaces a file's whole content so that a crash or a kill at any moment
// leaves either the old file or the new one, never a truncated mix: the bytes
// go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is then renamed over the target (and the folder flushed so
// the rename itself survives a power loss).

#include "util/expected.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace desktop {

// Creates missing parent folders first, readable and writable by the user
// alone (0700); a symbolic link is written through
// to the file it points at. The error text names the failed step.
util::Expected<void, std::string> write_file_atomically(std::filesystem::path const& path, std::string_view bytes, mode_t mode);

// Reads a whole file; an error text when it cannot be read.
util::Expected<std::string, std::string> read_whole_file(std::filesystem::path const& path);

}

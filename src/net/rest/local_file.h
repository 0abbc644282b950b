#pragma once

// Reading a whole local file that the user chose (an attachment, a profile
// picture).

#include "util/expected.h"

#include <filesystem>
#include <string>

namespace net {

// The file's bytes, or the system's description of why it cannot be read.
util::Expected<std::string, std::string> read_whole_file(std::filesystem::path const&);

}

#pragma once

// Reading a local file that the user chose (an attachment, a profile
// picture). Only regular files are read: a named pipe would block its reader
// until someone writes, and a device such as /dev/zero never ends. Every read
// is bounded by the limit the file is checked against, so a file that grows
// after its size was looked at cannot fill memory either.

#include "util/expected.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace net {

// The largest file sent as an attachment; a file of exactly this size is
// accepted.
inline constexpr std::uint64_t max_attachment_bytes = 10u * 1024 * 1024;

enum class LocalFileProblem {
    // Missing, not allowed, or its metadata could not be read.
    Unreadable,
    Folder,
    // A named pipe, a socket or a device.
    NotRegular,
    TooLarge,
};

struct LocalFileError {
    LocalFileProblem problem { LocalFileProblem::Unreadable };
    // The system's description for Unreadable, else a short phrase.
    std::string reason;
};

// The size of a regular file, links followed, looked up without opening it.
util::Expected<std::uint64_t, LocalFileError> regular_file_size(std::filesystem::path const&, std::uint64_t max_bytes);

// The file's bytes, at most max_bytes of them. The descriptor is opened
// without waiting for a writer and checked to be a regular file, so a path
// swapped for a pipe between a check and this read is still refused.
util::Expected<std::string, LocalFileError> read_local_file(std::filesystem::path const&, std::uint64_t max_bytes);

}

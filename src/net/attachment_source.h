#pragma once

// A file the user sends: a path read only when it is uploaded, or bytes
// already in memory (a pasted picture) with a name and a type.

#include "util/utf8.h"

#include <filesystem>
#include <string>
#include <variant>

namespace net {

struct PathSource {
    std::filesystem::path path;

    friend bool operator==(PathSource const&, PathSource const&) = default;
};

struct MemorySource {
    std::string name;
    std::string mime; // May be empty.
    std::string bytes;

    friend bool operator==(MemorySource const&, MemorySource const&) = default;
};

using AttachmentSource = std::variant<PathSource, MemorySource>;

// The MIME type to upload the source with: by extension for a path (see the
// table in the source file), the source's own type for bytes in memory, and
// "application/octet-stream" when nothing better is known.
std::string mime_type_for_path(AttachmentSource const&);

// The file name to upload the source with: the last path component when it
// is valid UTF-8 (else "file"), or the in-memory source's name.
std::string file_name_of(AttachmentSource const&);

// The general UTF-8 check, under the name the network code has used.
using util::is_valid_utf8;

}

#pragma once

// The temporary ".part" files of downloads in progress are noted in a small
// record file of the program's own, with the device, inode, size and
// modification time each had when its writer last noted it. A download
// killed halfway leaves its temporary file behind; the next download that
// starts, or the next start of the program, removes every noted file that
// is still that same file and not being written now.
// A file of the same name that is not the one noted (the user's own, or one
// made since) is never touched.

#include <filesystem>

namespace net {

// Where the notes are kept, for the rest of the process; the stale files
// they name are removed at once. Without a record (or after an empty path)
// nothing is noted.
void keep_partial_record(std::filesystem::path record);

// A temporary file just created, open as `fd`; removes stale ones first.
void note_partial_file(std::filesystem::path const& path, int fd);

// Bytes were written to a noted file, open as `fd`: its size and time now.
void note_partial_progress(std::filesystem::path const& path, int fd);

// The temporary file became the target or was removed.
void forget_partial_file(std::filesystem::path const& path);

}

/*
 * Turns a path into the size or the bytes of a regular file, or into a problem code with a text
 * for the user. Both entry points put their stat result through the same check, so they refuse the
 * same things at the same limit. The reader checks the descriptor it has already opened and then
 * counts again while it reads.
 */
#include "net/rest/local_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {

namespace {

LocalFileError system_error(int error)
{
    return { LocalFileProblem::Unreadable, std::strerror(error) };
}

util::Expected<std::uint64_t, LocalFileError> check(struct stat const& info, std::uint64_t max_bytes)
{
    if (S_ISDIR(info.st_mode))
        return util::unexpected(LocalFileError { LocalFileProblem::Folder, "it is a folder" });
    if (!S_ISREG(info.st_mode))
        return util::unexpected(LocalFileError { LocalFileProblem::NotRegular, "it is not a regular file" });
    // The size is looked at only after the kind, since st_size is meaningful as a length only for
    // a regular file.
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_bytes)
        return util::unexpected(LocalFileError { LocalFileProblem::TooLarge, "it is larger than the limit" });
    return size;
}

// Closes the descriptor on every return. Keep it uncopied: a copy would close the same number a
// second time.
struct Descriptor {
    int fd { -1 };
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}

util::Expected<std::uint64_t, LocalFileError> regular_file_size(std::filesystem::path const& path, std::uint64_t max_bytes)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return util::unexpected(system_error(errno));
    return check(info, max_bytes);
}

util::Expected<std::string, LocalFileError> read_local_file(std::filesystem::path const& path, std::uint64_t max_bytes)
{
    // O_NONBLOCK: opening a pipe for reading otherwise waits for a writer.
    // O_NOCTTY: a terminal named here must not become ours.
    Descriptor file { ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) };
    if (file.fd < 0)
        return util::unexpected(system_error(errno));
    struct stat info {};
    // Asks the open descriptor, not the path, so the check and the reads concern the same file.
    if (::fstat(file.fd, &info) != 0)
        return util::unexpected(system_error(errno));
    auto size = check(info, max_bytes);
    if (!size)
        return util::unexpected(std::move(size.error()));

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(*size));
    char buffer[64 * 1024];
    for (;;) {
        // One byte past the limit tells a file that grew from one that
        // ends exactly there.
        auto room = max_bytes - bytes.size() + 1;
        // With a limit of 10 and 10 bytes held, room is 1: a read of 0 ends the file, a read of 1
        // is too large.
        auto wanted = room < sizeof buffer ? static_cast<std::size_t>(room) : sizeof buffer;
        auto got = ::read(file.fd, buffer, wanted);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return util::unexpected(system_error(errno));
        }
        if (got == 0)
            break;
        // Tested before appending, so bytes never passes max_bytes and the subtractions cannot
        // wrap.
        if (static_cast<std::uint64_t>(got) > max_bytes - bytes.size())
            return util::unexpected(LocalFileError { LocalFileProblem::TooLarge, "it is larger than the limit" });
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

}

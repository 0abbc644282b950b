#include "desktop/atomic_file.h"

#include "desktop/socket.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>
#include <system_error>

namespace desktop {

namespace {

util::unexpected<std::string> failure(char const* step, int error)
{
    return util::unexpected(fmt::format("{}: {}", step, errno_text(error)));
}

// Creates each missing folder of the path as 0700 whatever the umask: a
// folder others could write to would let them swap the files in it. Folders
// that exist already keep their mode.
void create_private_folders(std::filesystem::path const& folder)
{
    std::filesystem::path partial;
    for (auto const& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) == 0)
            ::chmod(partial.c_str(), 0700);
    }
}

}

util::Expected<void, std::string> write_file_atomically(std::filesystem::path const& link_or_path, std::string_view bytes, mode_t mode)
{
    // A file kept as a symbolic link (a dotfiles folder, say) is replaced
    // where the link points, so the link survives the save.
    auto path = link_or_path;
    std::error_code link_error;
    if (std::filesystem::is_symlink(link_or_path, link_error)) {
        auto resolved = std::filesystem::weakly_canonical(link_or_path, link_error);
        if (!link_error)
            path = resolved;
    }
    auto folder = path.parent_path();
    if (!folder.empty())
        create_private_folders(folder);
    // One fixed temporary name per target, so that a temporary file left
    // behind by a killed save does not pile up. The leftover is removed and
    // the temporary created anew: reusing it would keep whatever mode and
    // owner it had, and the saved file would inherit them with the rename.
    auto temporary = path;
    temporary += ".tmp";
    // A leftover that cannot be removed makes the exclusive create fail.
    ::unlink(temporary.c_str());

    Fd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!file.valid())
        return failure("create temporary file", errno);
    // The umask may have taken bits away; the file gets exactly the mode
    // asked for, never more than that.
    if (::fchmod(file.get(), mode) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return failure("set file mode", error);
    }
    while (!bytes.empty()) {
        auto written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::unlink(temporary.c_str());
            return failure("write", error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(file.get()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return failure("flush", error);
    }
    file.reset();
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return failure("rename", error);
    }
    // Flushing the folder makes the new name durable; a failure here leaves a
    // complete file either way, so it is not reported.
    Fd directory(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid())
        ::fsync(directory.get());
    return {};
}

util::Expected<std::string, std::string> read_whole_file(std::filesystem::path const& path)
{
    Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return failure("open", errno);
    std::string content;
    char buffer[8192];
    for (;;) {
        auto got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure("read", errno);
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

}

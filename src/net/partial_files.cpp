#include "net/partial_files.h"

#include "log/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace net {

namespace {

// A file is known by its device and inode, and by the size and modification
// time it had when last noted: a file written in place of a leftover may
// take the freed inode, but not with the same size and time to the
// nanosecond.
struct Entry {
    std::uint64_t device { 0 };
    std::uint64_t inode { 0 };
    std::uint64_t size { 0 };
    std::int64_t modified_ns { 0 };
    std::filesystem::path path;
};

std::int64_t modified_ns_of(struct stat const& info)
{
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

bool same_file(Entry const& entry, struct stat const& info)
{
    return static_cast<std::uint64_t>(info.st_dev) == entry.device && static_cast<std::uint64_t>(info.st_ino) == entry.inode
        && static_cast<std::uint64_t>(info.st_size) == entry.size && modified_ns_of(info) == entry.modified_ns;
}

Entry entry_of(std::filesystem::path path, struct stat const& info)
{
    return { static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::uint64_t>(info.st_size), modified_ns_of(info), std::move(path) };
}

struct Record {
    std::mutex mutex;
    std::optional<std::filesystem::path> file;
    // The temporary files this process is writing now.
    std::set<std::filesystem::path> open;
};

Record& record()
{
    static Record instance;
    return instance;
}

// One entry a line: device, inode, size, modification time in nanoseconds,
// the path's length in bytes and the path, so that a path may hold any byte,
// a line break too.
std::vector<Entry> read_entries(std::filesystem::path const& file)
{
    std::vector<Entry> entries;
    std::ifstream in(file, std::ios::binary);
    for (;;) {
        Entry entry;
        std::size_t length = 0;
        if (!(in >> entry.device >> entry.inode >> entry.size >> entry.modified_ns >> length) || in.get() != ' '
            || length > 4096)
            break;
        std::string path(length, '\0');
        if (!in.read(path.data(), static_cast<std::streamsize>(length)) || in.get() != '\n')
            break;
        entry.path = std::move(path);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void write_entries(std::filesystem::path const& file, std::vector<Entry> const& entries)
{
    std::ostringstream out;
    for (auto const& entry : entries)
        out << entry.device << ' ' << entry.inode << ' ' << entry.size << ' ' << entry.modified_ns << ' '
            << entry.path.native().size() << ' ' << entry.path.native() << '\n';
    auto text = out.str();
    auto temporary = file;
    temporary += ".tmp";
    ::unlink(temporary.c_str());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0)
        ::unlink(temporary.c_str());
}

// Removes what a noted entry names when it is still the very file that was
// noted, a regular file of this user's.
void remove_if_same(Entry const& entry)
{
    struct stat info {};
    if (::lstat(entry.path.c_str(), &info) != 0)
        return;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid() || !same_file(entry, info))
        return;
    if (::unlink(entry.path.c_str()) == 0)
        logging::logger(logging::net).info("removed a download left unfinished");
}

// Removes the stale files and keeps the entries of the open ones.
std::vector<Entry> sweep(Record& state)
{
    std::vector<Entry> kept;
    for (auto& entry : read_entries(*state.file)) {
        if (state.open.contains(entry.path))
            kept.push_back(std::move(entry));
        else
            remove_if_same(entry);
    }
    return kept;
}

}

void keep_partial_record(std::filesystem::path file)
{
    if (file.empty()) {
        auto& state = record();
        std::lock_guard lock(state.mutex);
        state.file.reset();
        state.open.clear();
        return;
    }
    // The record's folder is the program's own; a missing one is made for
    // this user alone.
    if (auto folder = file.parent_path(); !folder.empty() && ::mkdir(folder.c_str(), 0700) == 0)
        ::chmod(folder.c_str(), 0700);
    auto& state = record();
    std::lock_guard lock(state.mutex);
    state.file = std::move(file);
    write_entries(*state.file, sweep(state));
}

namespace {

enum class Noting { Created, Written };

void note(std::filesystem::path const& path, int fd, Noting noting)
{
    auto& state = record();
    std::lock_guard lock(state.mutex);
    if (!state.file)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return;
    auto absolute = std::filesystem::absolute(path);
    std::vector<Entry> entries;
    if (noting == Noting::Created) {
        entries = sweep(state);
        entries.push_back(entry_of(absolute, info));
        state.open.insert(absolute);
    } else {
        if (!state.open.contains(absolute))
            return;
        entries = read_entries(*state.file);
        for (auto& entry : entries) {
            if (entry.path == absolute)
                entry = entry_of(absolute, info);
        }
    }
    write_entries(*state.file, entries);
}

}

void note_partial_file(std::filesystem::path const& path, int fd) { note(path, fd, Noting::Created); }

void note_partial_progress(std::filesystem::path const& path, int fd) { note(path, fd, Noting::Written); }

void forget_partial_file(std::filesystem::path const& path)
{
    auto& state = record();
    std::lock_guard lock(state.mutex);
    if (!state.file)
        return;
    auto absolute = std::filesystem::absolute(path);
    if (!state.open.erase(absolute))
        return;
    auto entries = read_entries(*state.file);
    std::erase_if(entries, [&](Entry const& entry) { return entry.path == absolute; });
    write_entries(*state.file, entries);
}

}

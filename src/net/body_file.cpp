#include "net/body_file.h"

#include "net/partial_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace net {

namespace {

util::unexpected<std::string> system_error(int error)
{
    return util::unexpected(std::string(std::strerror(error)));
}

}

BodyFile::~BodyFile()
{
    discard();
}

util::Expected<void, std::string> BodyFile::open(BodyFile& into, std::filesystem::path target)
{
    into.discard();
    auto temporary = target;
    temporary += ".part";
    // A leftover of an earlier attempt goes; the exclusive create then makes
    // sure the bytes land in a file of ours and not through a planted link.
    ::unlink(temporary.c_str());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return system_error(errno);
    note_partial_file(temporary, fd);
    into.m_fd = fd;
    into.m_target = std::move(target);
    into.m_temporary = std::move(temporary);
    return {};
}

util::Expected<void, std::string> BodyFile::write(std::string_view bytes)
{
    m_pending.append(bytes);
    if (m_pending.size() < flush_bytes)
        return {};
    return flush();
}

util::Expected<void, std::string> BodyFile::flush()
{
    std::string_view bytes = m_pending;
    if (bytes.empty())
        return {};
    while (!bytes.empty()) {
        auto written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return system_error(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    m_pending.clear();
    // Noted after the bytes are in the file: a kill in between leaves a file
    // that no longer matches its note, and that is kept rather than removed.
    note_partial_progress(m_temporary, m_fd);
    return {};
}

util::Expected<void, std::string> BodyFile::finish()
{
    if (auto flushed = flush(); !flushed) {
        discard();
        return flushed;
    }
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(m_temporary.c_str());
        forget_partial_file(m_temporary);
        return system_error(error);
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        int error = errno;
        ::unlink(m_temporary.c_str());
        forget_partial_file(m_temporary);
        return system_error(error);
    }
    forget_partial_file(m_temporary);
    return {};
}

void BodyFile::discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
    ::unlink(m_temporary.c_str());
    forget_partial_file(m_temporary);
}

}

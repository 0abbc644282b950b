#include "net/rest/local_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace net {

util::Expected<std::string, std::string> read_whole_file(std::filesystem::path const& path)
{
    // Plain descriptors rather than a stream: a stream opens a directory
    // without complaint and then reads nothing, where read() says why.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return util::unexpected(std::string(std::strerror(errno)));
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            auto reason = std::string(std::strerror(errno));
            ::close(fd);
            return util::unexpected(std::move(reason));
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

}

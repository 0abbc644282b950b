#pragma once

// A reply body written to its file as it arrives, so that a download of any
// size never sits in memory. The bytes go to a temporary file beside the
// target, which takes the target's name only once the body is complete: a
// broken or refused download leaves whatever was at the target untouched.

#include "util/expected.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace net {

class BodyFile {
public:
    BodyFile() = default;
    BodyFile(BodyFile const&) = delete;
    BodyFile& operator=(BodyFile const&) = delete;
    // An unfinished file is removed.
    ~BodyFile();

    // Creates the temporary file; the error is the system's description.
    static util::Expected<void, std::string> open(BodyFile& into, std::filesystem::path target);

    bool is_open() const { return m_fd >= 0; }
    // Gathers the bytes and writes them in blocks of flush_bytes, so that
    // the file's note of its size and time is brought up to date once per
    // block rather than once per piece of the reply.
    util::Expected<void, std::string> write(std::string_view bytes);
    // Moves the complete body to the target.
    util::Expected<void, std::string> finish();
    // Removes the temporary file; the target stays as it was.
    void discard();

    static constexpr std::size_t flush_bytes = 256 * 1024;

private:
    util::Expected<void, std::string> flush();

    int m_fd { -1 };
    std::string m_pending;
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
};

}

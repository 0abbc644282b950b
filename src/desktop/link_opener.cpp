#include "desktop/link_opener.h"

#include "desktop/socket.h"
#include "desktop/text.h"
#include "log/log.h"
#include "util/thread_name.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace desktop {

namespace {

// Links come from message texts, and a query or fragment may carry a secret
// (a reset code, a share key), so the log keeps only what comes before them.
std::string_view loggable_address(std::string_view url)
{
    auto end = url.find_first_of("?#");
    if (end != std::string_view::npos)
        url = url.substr(0, end);
    return url.substr(0, 200);
}

}

util::Expected<void, std::string> check_web_address(std::string_view url)
{
    // An argument that starts with a dash would be read as an option of the
    // opener program instead of an address.
    if (url.starts_with('-'))
        return util::unexpected(std::string("URL starts with '-'"));
    std::string_view rest;
    if (starts_with_ignoring_ascii_case(url, "https://"))
        rest = url.substr(8);
    else if (starts_with_ignoring_ascii_case(url, "http://"))
        rest = url.substr(7);
    else
        return util::unexpected(std::string("only http and https addresses are opened"));
    if (rest.empty() || rest.front() == '/')
        return util::unexpected(std::string("URL has no host"));
    for (unsigned char c : url) {
        // No valid address holds white space or control characters; the
        // opener program would otherwise see a different address than shown.
        if (c <= 0x20 || c == 0x7f)
            return util::unexpected(std::string("URL contains white space or a control character"));
        if (c == '"')
            return util::unexpected(std::string("URL contains a quote"));
    }
    return {};
}

util::Expected<void, std::string> XdgLinkOpener::launch(std::string_view url)
{
    std::string address(url);
    char* argv[] = { m_program.data(), address.data(), nullptr };
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, m_program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
        return util::unexpected(errno_text(error));
    try {
        std::thread([pid] {
            util::set_thread_name("moravine-open");
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }).detach();
    } catch (std::system_error const&) {
        // Without the reaper the child stays a zombie until the program ends;
        // the link is open either way.
    }
    return {};
}

void open_url(LinkOpener& opener, std::string_view url)
{
    auto checked = check_web_address(url);
    auto result = checked ? opener.launch(url) : checked;
    if (!result)
        logging::logger(logging::notify).warn("could not open {}: {}", loggable_address(url), result.error());
}

}

/*
 * Lets a test binary run one of its tests again in a private network namespace. run_in_namespace
 * starts the same executable with a marker variable set, inside() recognises that variable in the
 * child, and make_veth_pair then builds the interfaces there.
 */
#include "netns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace test_netns {

namespace {

constexpr char marker[] = "MORAVINE_TEST_NETNS";

}

bool inside()
{
    char const* value = std::getenv(marker);
    return value && std::string(value) == "1";
}

int shell(std::string const& command)
{
    // A command ended by a signal also gives -1, which no real exit status (0 to 255) can equal.
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int run_in_namespace(std::string const& test_name, std::string& error)
{
    // Tried first, so that a refused namespace is told apart from a failing test.
    if (shell("unshare -rn true") != 0) {
        error = "unshare -rn is not allowed here: no private network namespace";
        return -1;
    }
    char self[4096] = {};
    // readlink adds no terminator, so the length is passed on explicitly below.
    auto length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        error = "cannot find the test binary";
        return -1;
    }
    std::string command = std::string(marker) + "=1 unshare -rn '" + std::string(self, static_cast<std::size_t>(length))
        + "' --gtest_filter='" + test_name + "' --gtest_color=no";
    return shell(command);
}

std::string make_veth_pair()
{
    char const* steps[] = {
        "ip link set lo up",
        "ip link add v0 type veth peer name v1",
        "ip addr add 198.18.0.1/24 dev v0",
        "ip addr add 198.18.0.2/24 dev v1",
        "ip link set v0 up",
        "ip link set v1 up",
    };
    // Order matters: the pair must exist before it gets addresses. The first failing step ends the
    // setup.
    for (char const* step : steps) {
        if (shell(std::string(step) + " 2>&1") != 0)
            return std::string("failed: ") + step;
    }
    return {};
}

}

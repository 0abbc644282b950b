/*
 * Reads CPU time from the kernel in two ways: per thread by parsing the files under
 * /proc/self/task, and for the whole process through getrusage. Both convert to seconds, and
 * neither keeps state between calls.
 */
#include "util/thread_cpu.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace util {

std::map<std::string, double> cpu_seconds_by_thread()
{
    std::map<std::string, double> out;
    auto const ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    // With an error code, a task directory that cannot be opened yields an empty map instead of an
    // exception.
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The name in the stat line may hold spaces and parentheses: the
        // fields start after the last ')'.
        auto close = text.rfind(')');
        // A thread that ends after being listed can leave the text empty; it is then skipped. The
        // 2 steps over the ')' and the blank after it.
        if (close == std::string::npos || close + 2 > text.size())
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::vector<std::string> values;
        for (std::string field; fields >> field;)
            values.push_back(field);
        // utime and stime are fields 14 and 15 of the line, 12 and 13 here.
        if (values.size() > 12)
            out[name] += (std::stod(values[11]) + std::stod(values[12])) / ticks;
    }
    return out;
}

double process_cpu_seconds()
{
    // Zeroed first, so a failed call gives 0.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}

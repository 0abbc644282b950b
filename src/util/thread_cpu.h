#pragma once

// CPU time of this process's threads, read from /proc, to show where a
// process spends its time.

#include <map>
#include <string>

namespace util {

// User plus system seconds of each live thread of this process, summed by
// thread name. Threads that have ended are not in it.
std::map<std::string, double> cpu_seconds_by_thread();

// The same for the whole process, ended threads included.
double process_cpu_seconds();

}

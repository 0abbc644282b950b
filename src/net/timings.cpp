#include "net/timings.h"

#include <time.h>

namespace net {

std::chrono::nanoseconds BootClock::now() const
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::shared_ptr<Clock> boot_clock()
{
    // Deliberately leaked: the network thread may still start, and take a
    // copy, while the process exits.
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<BootClock>());
    return *clock;
}

}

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
    static auto clock = std::make_shared<BootClock>();
    return clock;
}

}

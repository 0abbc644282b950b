/*
 * Starts a named thread that nobody joins, and turns a failure to start it into an error text.
 */
#include "app/services.h"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace app {

util::Expected<void, std::string> spawn_detached_thread(std::string name, std::function<void()> body)
{
    try {
        std::thread thread([name = std::move(name), body = std::move(body)] {
            // Thread names are limited to 15 bytes on this system.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            // The body must not throw: the catch below covers only starting the thread, not what
            // runs on it.
            body();
        });
        thread.detach();
        return {};
    } catch (std::system_error const& error) {
        return util::unexpected(std::string(error.what()));
    }
}

}

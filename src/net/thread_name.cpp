/*
 * Truncates a thread name before pthread_setname_np, which rejects longer ones outright.
 */
#include "net/thread_name.h"

#include <pthread.h>

#include <string>

namespace net {

void set_thread_name(std::string_view name)
{
    std::string text(name.substr(0, 15));
    pthread_setname_np(pthread_self(), text.c_str());
}

}

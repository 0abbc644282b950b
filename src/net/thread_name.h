#pragma once

#include <string_view>

namespace net {

// Names the calling thread (at most 15 bytes are kept by the system).
void set_thread_name(std::string_view name);

}

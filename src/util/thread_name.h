#pragma once

#include <string_view>

namespace util {

// Names the calling thread for debuggers and process listings. The kernel
// keeps at most 15 bytes, so longer names are cut rather than rejected.
void set_thread_name(std::string_view name);

}

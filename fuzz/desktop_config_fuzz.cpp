// Feeds arbitrary text to the config.json reader. A text that reads must be
// valid JSON, and what the program would write for it must read back to the
// very same settings, so that a save never changes what the user had.

#include "desktop/config.h"
#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto config = desktop::parse_config(text);
    if (!config) {
        check(!config.error().empty());
        return 0;
    }
    check(json::parse(text).has_value());
    auto written = desktop::format_config(*config);
    auto again = desktop::parse_config(written);
    check(again.has_value() && *again == *config);
    check(desktop::format_config(*again) == written);
    return 0;
}

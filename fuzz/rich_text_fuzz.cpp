// Feeds arbitrary message text to the run splitter. The first byte picks
// which of a few names count as known people. Whatever the text, the runs
// joined must give the text back, and no run may be empty.

#include "ui/rich/split_runs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static std::array<std::string, 4> const all_names { "ann", "bob.k", "a_b", "zoë" };
    std::size_t const known = data[0] % (all_names.size() + 1);
    std::string_view text(reinterpret_cast<char const*>(data + 1), size - 1);
    auto runs = rich::split_runs(text, std::span<std::string const>(all_names.data(), known), "ann");
    std::string joined;
    for (auto const& run : runs) {
        auto piece = rich::run_text(run);
        if (piece.empty())
            __builtin_trap();
        joined += piece;
    }
    if (joined != text)
        __builtin_trap();
    (void)rich::split_runs(text, {}, {});
    return 0;
}

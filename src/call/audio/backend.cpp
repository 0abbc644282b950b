/*
 * Names sample formats by table lookup.
 */
#include "call/audio/backend.h"

#include <array>

namespace audio {

std::string_view format_name(SampleFormat format)
{
    // Must keep SampleFormat's order: F32 is 9, the tenth text.
    static constexpr std::array<std::string_view, 11> names {
        "I8", "I16", "I24", "I32", "I64", "U8", "U16", "U32", "U64", "F32", "F64",
    };
    return names[static_cast<std::size_t>(format)];
}

}

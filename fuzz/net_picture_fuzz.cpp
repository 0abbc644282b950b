// Feeds arbitrary bytes to the picture decoder and the EXIF reader. The
// decoded-size limit is lowered so that a header claiming a huge picture is
// refused instead of exhausting the fuzzer's memory.

#include "net/picture.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<char const*>(data), size);
    (void)net::read_exif_orientation(bytes);
    net::PictureLimits limits;
    limits.max_decoded_bytes = 64u * 1024 * 1024;
    auto picture = net::decode_picture(bytes, limits);
    if (picture) {
        auto const expected = static_cast<std::size_t>(picture->width) * picture->height * static_cast<std::size_t>(net::channel_count(picture->format));
        if (picture->pixels.size() != expected)
            __builtin_trap();
    }
    return 0;
}

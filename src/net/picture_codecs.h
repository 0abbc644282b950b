#pragma once

// The decoders behind net::decode_picture, one per format. Each reads the
// header first and refuses a picture whose decoded size would pass the
// limit before it allocates or decodes any pixel.

#include "net/picture.h"

namespace net::codecs {

using Decoded = util::Expected<Picture, std::string>;

Decoded decode_png(std::string_view bytes, PictureLimits const&);
Decoded decode_jpeg(std::string_view bytes, PictureLimits const&);
Decoded decode_bmp(std::string_view bytes, PictureLimits const&);
Decoded decode_webp(std::string_view bytes, PictureLimits const&);

// Whether a width x height picture of that many channels fits the limit.
bool fits(std::uint64_t width, std::uint64_t height, int channels, std::size_t limit);

// The common refusal of a picture above the limit.
Decoded too_large(std::uint64_t width, std::uint64_t height);

}

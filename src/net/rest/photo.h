#pragma once

// The profile photo as it is uploaded: fitted inside a square of 512 pixels
// and encoded as a JPEG.

#include "net/picture.h"
#include "util/expected.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

inline constexpr std::uint32_t photo_side = 512;
inline constexpr int photo_quality = 75;

// The picture as 8-bit RGB: grey is spread over the three channels and any
// alpha is dropped.
Picture to_rgb(Picture const&);

// Reduces an RGB picture that is wider or higher than `side` so that it fits
// inside side × side with its aspect ratio kept, each output pixel the
// average of the source area it covers. Smaller pictures are returned as
// they are.
Picture fit_within(Picture const& rgb, std::uint32_t side);

// Encodes an RGB picture as a baseline JPEG.
util::Expected<std::string, std::string> encode_jpeg(Picture const& rgb, int quality);

// Decodes the file's bytes and gives the JPEG to upload, or why that failed.
util::Expected<std::string, std::string> photo_jpeg(std::string_view file_bytes);

}

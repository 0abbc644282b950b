#pragma once

// Decoding of pictures fetched from the service or chosen by the user: PNG,
// JPEG, WebP and BMP, told apart by their content, with the EXIF orientation
// applied so that the result is upright.

#include "util/expected.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

enum class PixelFormat {
    Gray,
    GrayAlpha,
    Rgb,
    Rgba,
};

int channel_count(PixelFormat);

// 8 bits per channel, rows top to bottom without padding.
struct Picture {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    PixelFormat format { PixelFormat::Rgba };
    std::vector<std::uint8_t> pixels;
};

struct PictureLimits {
    // Larger encoded inputs are refused before anything is parsed.
    std::size_t max_encoded_bytes { 64u * 1024 * 1024 };
    // The decoded image may take at most this much memory; the size is
    // computed from the header before the pixels are decoded.
    std::size_t max_decoded_bytes { 512u * 1024 * 1024 };
};

util::Expected<Picture, std::string> decode_picture(std::string_view bytes, PictureLimits limits = {});

// The EXIF orientation (1 to 8) that the container carries, or 1 when it has
// none or it cannot be read.
int read_exif_orientation(std::string_view bytes);

// The same picture as 8-bit RGBA (opaque where it has no alpha). A picture
// whose pixel buffer is too short for its size comes back transparent black.
Picture as_rgba(Picture);

// Applies one of the eight EXIF orientations.
Picture apply_orientation(Picture, int orientation);

}

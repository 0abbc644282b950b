#pragma once

// Decoding pictures from bytes: PNG, JPEG, WebP and BMP through the same
// checked decoder the network client uses (EXIF orientation applied), SVG
// through librsvg at an exact pixel size. Sizes are checked before any pixel
// is decoded.

#include "ui/core/render_backend.h"
#include "util/expected.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ui {

enum class ImageFormat : uint8_t {
    Unknown,
    Png,
    Jpeg,
    Gif,
    Bmp,
    WebP,
    Svg,
};

struct DecodeLimits {
    size_t max_bytes { 64u << 20 };
    uint64_t max_pixels { 40'000'000 };
};

ImageFormat sniff_image_format(std::span<uint8_t const> bytes);

// A raster picture at its own size, as straight-alpha RGBA.
util::Expected<ImageData, std::string> decode_image(std::span<uint8_t const> bytes, DecodeLimits limits = {});

// An SVG document scaled to fill exactly width x height pixels (keeping its
// aspect ratio, centred).
util::Expected<ImageData, std::string> rasterize_svg(std::span<uint8_t const> bytes, int width, int height, DecodeLimits limits = {});

// Straight-alpha RGBA as PNG bytes (empty for an empty picture), and as a
// PNG file.
std::vector<uint8_t> encode_png(ImageData const& image);
bool write_png(std::string const& path, ImageData const& image);

}

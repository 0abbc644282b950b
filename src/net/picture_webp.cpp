// WebP through libwebp; animated files are refused rather than shown as
// their first frame.

#include "net/picture_codecs.h"

#include <fmt/format.h>
#include <webp/decode.h>

namespace net::codecs {

Decoded decode_webp(std::string_view bytes, PictureLimits const& limits)
{
    auto const* data = reinterpret_cast<std::uint8_t const*>(bytes.data());
    WebPBitstreamFeatures features;
    // Reads only the header, so animation and size are judged before any pixel memory is taken.
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK)
        return util::unexpected(std::string("the WebP picture could not be read"));
    if (features.has_animation)
        return util::unexpected(std::string("animated WebP pictures are not supported"));
    // has_alpha decides the channel count, the format and the decode call below; the three must
    // agree, or the rows would not match the buffer.
    int channels = features.has_alpha ? 4 : 3;
    if (!fits(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height), channels, limits.max_decoded_bytes))
        return too_large(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height));
    Picture picture;
    picture.width = static_cast<std::uint32_t>(features.width);
    picture.height = static_cast<std::uint32_t>(features.height);
    picture.format = features.has_alpha ? PixelFormat::Rgba : PixelFormat::Rgb;
    // Bytes per row without padding: 100 pixels with alpha take 400.
    auto stride = static_cast<std::size_t>(features.width) * static_cast<std::size_t>(channels);
    picture.pixels.resize(stride * static_cast<std::size_t>(features.height));
    // The Into calls write to the given buffer and fail if it is too small. They return that same
    // buffer or null, so there is nothing to free.
    auto* ok = features.has_alpha
        ? WebPDecodeRGBAInto(data, bytes.size(), picture.pixels.data(), picture.pixels.size(), static_cast<int>(stride))
        : WebPDecodeRGBInto(data, bytes.size(), picture.pixels.data(), picture.pixels.size(), static_cast<int>(stride));
    if (!ok)
        return util::unexpected(std::string("the WebP picture could not be decoded"));
    return picture;
}

}

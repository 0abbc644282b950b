#include "net/picture.h"

#include <fmt/format.h>
#include <stb_image.h>
#include <webp/decode.h>

#include <cstring>
#include <memory>

namespace net {

int channel_count(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Gray: return 1;
    case PixelFormat::GrayAlpha: return 2;
    case PixelFormat::Rgb: return 3;
    case PixelFormat::Rgba: return 4;
    }
    return 4;
}

namespace {

enum class Format {
    Png,
    Jpeg,
    Webp,
    Bmp,
    Other,
};

Format sniff(std::string_view b)
{
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return Format::Png;
    if (b.size() >= 3 && std::memcmp(b.data(), "\xFF\xD8\xFF", 3) == 0)
        return Format::Jpeg;
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
        return Format::Webp;
    if (b.size() >= 2 && std::memcmp(b.data(), "BM", 2) == 0)
        return Format::Bmp;
    return Format::Other;
}

std::string_view describe_unknown(std::string_view b)
{
    if (b.starts_with("GIF87a") || b.starts_with("GIF89a"))
        return "GIF pictures are not supported";
    if (b.size() >= 4 && (std::memcmp(b.data(), "II*\0", 4) == 0 || std::memcmp(b.data(), "MM\0*", 4) == 0))
        return "TIFF pictures are not supported";
    return "the picture format could not be determined";
}

PixelFormat format_for_channels(int channels)
{
    switch (channels) {
    case 1: return PixelFormat::Gray;
    case 2: return PixelFormat::GrayAlpha;
    case 3: return PixelFormat::Rgb;
    default: return PixelFormat::Rgba;
    }
}

bool fits(std::uint64_t width, std::uint64_t height, int channels, std::size_t limit)
{
    if (width == 0 || height == 0)
        return false;
    // Width and height are at most 2^32 each, so the product of the first two
    // may overflow only through the channel count: check in two steps.
    auto pixels = width * height;
    if (pixels / width != height)
        return false;
    return pixels <= limit / static_cast<std::uint64_t>(channels);
}

util::Expected<Picture, std::string> decode_with_stb(std::string_view bytes, PictureLimits const& limits)
{
    auto const* data = reinterpret_cast<stbi_uc const*>(bytes.data());
    auto size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels))
        return util::unexpected(fmt::format("the picture could not be read: {}", stbi_failure_reason()));
    if (!fits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), channels, limits.max_decoded_bytes))
        return util::unexpected(fmt::format("the picture is too large to decode ({}x{})", width, height));
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, size, &width, &height, &channels, 0), stbi_image_free);
    if (!pixels)
        return util::unexpected(fmt::format("the picture could not be decoded: {}", stbi_failure_reason()));
    Picture picture;
    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(height);
    picture.format = format_for_channels(channels);
    auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels);
    picture.pixels.assign(pixels.get(), pixels.get() + count);
    return picture;
}

util::Expected<Picture, std::string> decode_webp(std::string_view bytes, PictureLimits const& limits)
{
    auto const* data = reinterpret_cast<std::uint8_t const*>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK)
        return util::unexpected(std::string("the WebP picture could not be read"));
    if (features.has_animation)
        return util::unexpected(std::string("animated WebP pictures are not supported"));
    int channels = features.has_alpha ? 4 : 3;
    if (!fits(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height), channels, limits.max_decoded_bytes))
        return util::unexpected(fmt::format("the picture is too large to decode ({}x{})", features.width, features.height));
    Picture picture;
    picture.width = static_cast<std::uint32_t>(features.width);
    picture.height = static_cast<std::uint32_t>(features.height);
    picture.format = features.has_alpha ? PixelFormat::Rgba : PixelFormat::Rgb;
    auto stride = static_cast<std::size_t>(features.width) * static_cast<std::size_t>(channels);
    picture.pixels.resize(stride * static_cast<std::size_t>(features.height));
    auto* ok = features.has_alpha
        ? WebPDecodeRGBAInto(data, bytes.size(), picture.pixels.data(), picture.pixels.size(), static_cast<int>(stride))
        : WebPDecodeRGBInto(data, bytes.size(), picture.pixels.data(), picture.pixels.size(), static_cast<int>(stride));
    if (!ok)
        return util::unexpected(std::string("the WebP picture could not be decoded"));
    return picture;
}

}

util::Expected<Picture, std::string> decode_picture(std::string_view bytes, PictureLimits limits)
{
    if (bytes.size() > limits.max_encoded_bytes)
        return util::unexpected(fmt::format("the picture is too large ({} bytes)", bytes.size()));
    // stb takes the size as an int.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return util::unexpected(std::string("the picture is too large"));
    auto format = sniff(bytes);
    util::Expected<Picture, std::string> decoded = util::unexpected(std::string(describe_unknown(bytes)));
    switch (format) {
    case Format::Png:
    case Format::Jpeg:
    case Format::Bmp:
        decoded = decode_with_stb(bytes, limits);
        break;
    case Format::Webp:
        decoded = decode_webp(bytes, limits);
        break;
    case Format::Other:
        return decoded;
    }
    if (!decoded)
        return decoded;
    auto orientation = read_exif_orientation(bytes);
    if (orientation == 1)
        return decoded;
    return apply_orientation(std::move(decoded.value()), orientation);
}

Picture apply_orientation(Picture picture, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return picture;
    auto const w = picture.width, h = picture.height;
    auto const c = static_cast<std::size_t>(channel_count(picture.format));
    bool const swaps = orientation >= 5;
    Picture out;
    out.format = picture.format;
    out.width = swaps ? h : w;
    out.height = swaps ? w : h;
    out.pixels.resize(picture.pixels.size());
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t nx = 0, ny = 0;
            switch (orientation) {
            case 2: nx = w - 1 - x; ny = y; break;         // Mirrored left to right.
            case 3: nx = w - 1 - x; ny = h - 1 - y; break; // Turned half way.
            case 4: nx = x; ny = h - 1 - y; break;         // Mirrored top to bottom.
            case 5: nx = y; ny = x; break;                 // Transposed.
            case 6: nx = h - 1 - y; ny = x; break;         // Turned a quarter clockwise.
            case 7: nx = h - 1 - y; ny = w - 1 - x; break; // Transversed.
            case 8: nx = y; ny = w - 1 - x; break;         // Turned a quarter anticlockwise.
            }
            auto from = (static_cast<std::size_t>(y) * w + x) * c;
            auto to = (static_cast<std::size_t>(ny) * out.width + nx) * c;
            std::memcpy(out.pixels.data() + to, picture.pixels.data() + from, c);
        }
    }
    return out;
}

}

/*
 * Turns encoded picture bytes into upright pixels and converts between pixel layouts.
 * decode_picture checks the encoded size, picks a decoder from the leading bytes and passes a good
 * result through apply_orientation when the container asks for it. The decoders call back into
 * fits and too_large here, so the limit on decoded size is judged and worded in one place. Buffers
 * are tightly packed, so pixel (x, y) starts at byte (y * width + x) * channel_count.
 */
#include "net/picture.h"

#include "net/picture_codecs.h"

#include <fmt/format.h>

#include <cstring>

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

namespace codecs {

bool fits(std::uint64_t width, std::uint64_t height, int channels, std::size_t limit)
{
    if (width == 0 || height == 0)
        return false;
    // Width and height are at most 2^32 each, so their product may overflow
    // only through the channel count: check in two steps.
    auto pixels = width * height;
    if (pixels / width != height)
        return false;
    // Dividing the limit avoids a multiplication that could wrap. With 4 channels and the default
    // 536870912 bytes, 134217728 pixels are allowed, so 16384 x 8192 just fits.
    return pixels <= limit / static_cast<std::uint64_t>(channels);
}

Decoded too_large(std::uint64_t width, std::uint64_t height)
{
    return util::unexpected(fmt::format("the picture is too large to decode ({}x{})", width, height));
}

}

namespace {

enum class Format {
    Png,
    Jpeg,
    Webp,
    Bmp,
    Other,
};

// Each length test comes first, because memcmp would read past the end of a shorter input.
Format sniff(std::string_view b)
{
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return Format::Png;
    if (b.size() >= 3 && std::memcmp(b.data(), "\xFF\xD8\xFF", 3) == 0)
        return Format::Jpeg;
    // RIFF also wraps other content such as WAV sound, so the tag at offset 8, after the four size
    // bytes, decides.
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
    // The TIFF marks contain a zero byte, so they need memcmp with a length: starts_with on the
    // second literal would stop at the zero and compare only "MM".
    if (b.size() >= 4 && (std::memcmp(b.data(), "II*\0", 4) == 0 || std::memcmp(b.data(), "MM\0*", 4) == 0))
        return "TIFF pictures are not supported";
    return "the picture format could not be determined";
}

}

util::Expected<Picture, std::string> decode_picture(std::string_view bytes, PictureLimits limits)
{
    if (bytes.size() > limits.max_encoded_bytes)
        return util::unexpected(fmt::format("the picture is too large ({} bytes)", bytes.size()));
    auto format = sniff(bytes);
    // Starts as the refusal, which Format::Other returns as it is; a decoder's result, good or
    // bad, replaces it.
    util::Expected<Picture, std::string> decoded = util::unexpected(std::string(describe_unknown(bytes)));
    switch (format) {
    case Format::Png:
        decoded = codecs::decode_png(bytes, limits);
        break;
    case Format::Jpeg:
        decoded = codecs::decode_jpeg(bytes, limits);
        break;
    case Format::Bmp:
        decoded = codecs::decode_bmp(bytes, limits);
        break;
    case Format::Webp:
        decoded = codecs::decode_webp(bytes, limits);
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

Picture as_rgba(Picture picture)
{
    if (picture.format == PixelFormat::Rgba)
        return picture;
    Picture out { picture.width, picture.height, PixelFormat::Rgba, {} };
    auto const count = static_cast<std::size_t>(picture.width) * picture.height;
    auto const channels = static_cast<std::size_t>(channel_count(picture.format));
    // The loop below reads count * channels bytes, so a shorter buffer must not reach it.
    if (picture.pixels.size() < count * channels) {
        out.pixels.assign(count * 4, 0);
        return out;
    }
    out.pixels.resize(count * 4);
    auto const* in = picture.pixels.data();
    auto* to = out.pixels.data();
    for (std::size_t i = 0; i < count; ++i, in += channels, to += 4) {
        // A Gray pixel has one byte, so green and blue repeat in[0]; in[1] would belong to the
        // next pixel. GrayAlpha 80 40 becomes 80 80 80 40.
        bool const gray = picture.format == PixelFormat::Gray || picture.format == PixelFormat::GrayAlpha;
        to[0] = in[0];
        to[1] = gray ? in[0] : in[1];
        to[2] = gray ? in[0] : in[2];
        to[3] = picture.format == PixelFormat::GrayAlpha ? in[1] : 255;
    }
    return out;
}

Picture apply_orientation(Picture picture, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return picture;
    auto const w = picture.width, h = picture.height;
    auto const c = static_cast<std::size_t>(channel_count(picture.format));
    // Orientations 5 to 8 exchange the axes, so a 3 x 2 picture comes out 2 x 3. With 6, its top
    // left pixel lands at nx = 2 - 1 - 0 = 1, ny = 0, the top right.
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

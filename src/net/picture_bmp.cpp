// BMP, read by hand: the format is small, and a reader that checks every
// offset against the file is easier to trust than a general decoder.
// Uncompressed files of 1, 4, 8, 16, 24 and 32 bits per pixel are read, with
// the OS/2, Windows 3 and V4/V5 headers and with bit-field masks; run-length
// and embedded JPEG/PNG variants are refused.

#include "net/picture_codecs.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cstdint>

namespace net::codecs {

namespace {

constexpr std::size_t file_header_size = 14;

std::uint32_t u16(std::string_view b, std::size_t at)
{
    auto const* p = reinterpret_cast<unsigned char const*>(b.data()) + at;
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(std::string_view b, std::size_t at)
{
    auto const* p = reinterpret_cast<unsigned char const*>(b.data()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One channel described by a bit mask, scaled to 8 bits.
struct Channel {
    std::uint32_t mask { 0 };
    int shift { 0 };
    std::uint32_t max { 0 };

    explicit Channel(std::uint32_t m)
        : mask(m)
    {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        auto width = 32 - std::countl_zero(mask >> shift);
        max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    }

    std::uint8_t read(std::uint32_t pixel) const
    {
        // A channel without a mask is absent from the file, not undefined.
        if (max == 0)
            return 0;
        auto value = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255 + max / 2) / max);
    }
};

enum class Compression : std::uint32_t {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    Bitfields = 3,
    Jpeg = 4,
    Png = 5,
    AlphaBitfields = 6,
};

util::unexpected<std::string> fail(std::string_view why)
{
    return util::unexpected(fmt::format("the BMP picture could not be read: {}", why));
}

}

Decoded decode_bmp(std::string_view b, PictureLimits const& limits)
{
    if (b.size() < file_header_size + 12)
        return fail("the header is cut off");
    std::uint32_t const data_offset = u32(b, 10);
    std::uint32_t const header_size = u32(b, file_header_size);
    bool const core = header_size == 12;
    if (!core && header_size < 40)
        return fail(fmt::format("unknown header size {}", header_size));
    if (b.size() < file_header_size + static_cast<std::size_t>(header_size))
        return fail("the header is cut off");

    std::size_t const h = file_header_size;
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0, colors_used = 0;
    if (core) {
        width = u16(b, h + 4);
        height = u16(b, h + 6);
        bits = u16(b, h + 10);
    } else {
        width = static_cast<std::int32_t>(u32(b, h + 4));
        height = static_cast<std::int32_t>(u32(b, h + 8));
        bits = u16(b, h + 14);
        compression = u32(b, h + 16);
        colors_used = u32(b, h + 32);
    }
    // A negative height stores the rows from the top down.
    bool const top_down = height < 0;
    if (top_down)
        height = -height;
    if (width <= 0 || height <= 0)
        return fail("the picture has no pixels");

    auto const kind = static_cast<Compression>(compression);
    if (kind == Compression::Rle8 || kind == Compression::Rle4)
        return util::unexpected(std::string("run-length compressed BMP pictures are not supported"));
    if (kind != Compression::Rgb && kind != Compression::Bitfields && kind != Compression::AlphaBitfields)
        return util::unexpected(fmt::format("BMP pictures of compression {} are not supported", compression));
    bool const masked = kind != Compression::Rgb;
    if (masked && bits != 16 && bits != 32)
        return fail("bit fields need 16 or 32 bits per pixel");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(fmt::format("{} bits per pixel", bits));

    // The colour masks: in the header from V2 on, else right after a
    // Windows 3 header, else the defaults of the bit depth.
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    std::size_t palette_at = h + header_size;
    if (masked) {
        std::size_t at = h + 40;
        if (header_size == 40) {
            std::size_t const count = kind == Compression::AlphaBitfields ? 4 : 3;
            if (b.size() < at + count * 4)
                return fail("the colour masks are cut off");
            palette_at = at + count * 4;
        } else if (header_size < 52) {
            return fail("the colour masks are missing");
        }
        red = u32(b, at);
        green = u32(b, at + 4);
        blue = u32(b, at + 8);
        if (header_size >= 56 || kind == Compression::AlphaBitfields)
            alpha = u32(b, at + 12);
        if (red == 0 && green == 0 && blue == 0)
            return fail("the colour masks are empty");
    } else if (bits == 16) {
        red = 0x7C00, green = 0x03E0, blue = 0x001F;
    } else if (bits == 32) {
        // The fourth byte is often a real alpha even without masks; a file
        // that leaves it zero everywhere is made opaque below.
        red = 0x00FF0000, green = 0x0000FF00, blue = 0x000000FF, alpha = 0xFF000000;
    }

    std::array<std::array<std::uint8_t, 3>, 256> palette {};
    if (bits <= 8) {
        std::size_t const entry = core ? 3 : 4;
        std::size_t const most = std::size_t { 1 } << bits;
        std::size_t count = colors_used == 0 || colors_used > most ? most : colors_used;
        // Some writers leave the palette short; what is missing stays black.
        if (palette_at > b.size())
            return fail("the palette is cut off");
        count = std::min(count, (b.size() - palette_at) / entry);
        for (std::size_t i = 0; i < count; ++i) {
            auto at = palette_at + i * entry;
            palette[i] = { static_cast<std::uint8_t>(b[at + 2]), static_cast<std::uint8_t>(b[at + 1]), static_cast<std::uint8_t>(b[at]) };
        }
    }

    bool const has_alpha = alpha != 0;
    Picture picture;
    picture.format = has_alpha ? PixelFormat::Rgba : PixelFormat::Rgb;
    int const channels = channel_count(picture.format);
    if (!fits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), channels, limits.max_decoded_bytes))
        return too_large(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    std::uint64_t const stride = (static_cast<std::uint64_t>(bits) * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    if (data_offset > b.size() || (b.size() - data_offset) / stride < static_cast<std::uint64_t>(height))
        return fail("the pixel data is cut off");

    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(height);
    auto const w = static_cast<std::size_t>(width);
    auto const rows = static_cast<std::size_t>(height);
    picture.pixels.resize(w * rows * static_cast<std::size_t>(channels));
    Channel const r(red), g(green), bl(blue), a(alpha);
    auto const* data = reinterpret_cast<unsigned char const*>(b.data()) + data_offset;
    bool any_alpha = false;
    for (std::size_t y = 0; y < rows; ++y) {
        auto const* row = data + (top_down ? y : rows - 1 - y) * stride;
        auto* out = picture.pixels.data() + y * w * static_cast<std::size_t>(channels);
        for (std::size_t x = 0; x < w; ++x, out += channels) {
            if (bits <= 8) {
                auto per_byte = 8 / bits;
                auto byte = row[x / per_byte];
                auto shift = 8 - bits * (x % per_byte + 1);
                auto const& colour = palette[(byte >> shift) & ((1u << bits) - 1)];
                out[0] = colour[0], out[1] = colour[1], out[2] = colour[2];
                continue;
            }
            if (bits == 24) {
                auto const* p = row + x * 3;
                out[0] = p[2], out[1] = p[1], out[2] = p[0];
                continue;
            }
            std::uint32_t pixel = bits == 16 ? u16(std::string_view(reinterpret_cast<char const*>(row), stride), x * 2)
                                             : u32(std::string_view(reinterpret_cast<char const*>(row), stride), x * 4);
            out[0] = r.read(pixel), out[1] = g.read(pixel), out[2] = bl.read(pixel);
            if (has_alpha) {
                out[3] = a.read(pixel);
                any_alpha = any_alpha || out[3] != 0;
            }
        }
    }
    // Many writers put an alpha mask in the header but leave every alpha
    // byte zero; such a picture is meant to be opaque, not invisible.
    if (has_alpha && !any_alpha)
        for (std::size_t i = 3; i < picture.pixels.size(); i += 4)
            picture.pixels[i] = 255;
    return picture;
}

}

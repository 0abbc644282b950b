/*
 * Recognises picture formats by their leading bytes, turns raster files and SVG documents into
 * straight-alpha RGBA, and writes RGBA back out as PNG. Raster bytes go through decode_image,
 * which sniffs the format and hands the work to the network decoder; SVG is refused there and goes
 * through rasterize_svg, which needs a target size from the caller. Both paths check the byte
 * count first and share check_size for the dimensions. Failures come back as messages in the
 * Expected rather than as exceptions thrown here.
 */
#include "ui/core/image/image_decode.h"

#include "net/picture.h"

#include <fmt/format.h>
#include <librsvg/rsvg.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace ui {

namespace {

// Compares raw bytes at offset `at`; input too short to hold the prefix there simply does not
// match, so callers need no length check of their own.
bool starts_with(std::span<uint8_t const> bytes, std::string_view prefix, size_t at = 0)
{
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

bool looks_like_svg(std::span<uint8_t const> bytes)
{
    // A UTF-8 byte order mark and leading whitespace may come before the first tag, so both are
    // skipped.
    size_t i = 0;
    if (starts_with(bytes, "\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i >= bytes.size() || bytes[i] != '<')
        return false;
    // The root tag may follow an XML declaration, a doctype or comments, so it is searched for,
    // but only within the first 4096 bytes to keep sniffing cheap on large inputs.
    std::string_view head(reinterpret_cast<char const*>(bytes.data()), std::min<size_t>(bytes.size(), 4096));
    return head.find("<svg") != std::string_view::npos;
}

util::Expected<void, std::string> check_size(int w, int h, DecodeLimits const& limits)
{
    // Must come before the product below: a negative int cast to uint64_t would become a huge
    // number.
    if (w <= 0 || h <= 0)
        return util::unexpected(std::string("the picture has no pixels"));
    // Multiplied in 64 bits, since 70000 x 70000 would overflow an int. With the default limit
    // 8000 x 5000 just passes and 8001 x 5000 fails.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > limits.max_pixels)
        return util::unexpected(fmt::format("the picture is too large ({}x{} pixels)", w, h));
    return {};
}

}

ImageFormat sniff_image_format(std::span<uint8_t const> bytes)
{
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n"))
        return ImageFormat::Png;
    if (starts_with(bytes, "\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a"))
        return ImageFormat::Gif;
    if (starts_with(bytes, "BM"))
        return ImageFormat::Bmp;
    // RIFF is a container that also holds other media, so the type at offset 8, after the
    // four-byte chunk size, must match as well.
    if (starts_with(bytes, "RIFF") && starts_with(bytes, "WEBP", 8))
        return ImageFormat::WebP;
    // Tried last because it searches text, while the tests above look at a few fixed bytes.
    if (looks_like_svg(bytes))
        return ImageFormat::Svg;
    return ImageFormat::Unknown;
}

util::Expected<ImageData, std::string> decode_image(std::span<uint8_t const> bytes, DecodeLimits limits)
{
    if (bytes.empty())
        return util::unexpected(std::string("no picture data"));
    if (bytes.size() > limits.max_bytes)
        return util::unexpected(fmt::format("the picture file is too large ({} bytes)", bytes.size()));
    // Holds even when the caller raises max_bytes, so the length fits a signed 32-bit integer.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        return util::unexpected(std::string("the picture file is too large"));
    auto format = sniff_image_format(bytes);
    switch (format) {
    case ImageFormat::Png:
    case ImageFormat::Jpeg:
    case ImageFormat::Gif:
    case ImageFormat::Bmp:
    case ImageFormat::WebP: {
        net::PictureLimits picture_limits;
        picture_limits.max_encoded_bytes = limits.max_bytes;
        // Turns the pixel limit into a byte budget at four bytes per RGBA pixel: 40,000,000 pixels
        // become 160,000,000 bytes. The min keeps the cast from truncating where size_t is 32 bits
        // wide.
        picture_limits.max_decoded_bytes = static_cast<size_t>(std::min<uint64_t>(limits.max_pixels * 4, SIZE_MAX));
        auto picture = net::decode_picture(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()), picture_limits);
        if (!picture)
            return util::unexpected(picture.error());
        // The decoder was given only byte budgets, so the pixel limit itself is applied to the
        // reported dimensions before the conversion to RGBA.
        if (auto ok = check_size(static_cast<int>(picture->width), static_cast<int>(picture->height), limits); !ok)
            return util::unexpected(ok.error());
        // The picture is moved from here, so the dimensions below are read from the converted
        // result.
        auto rgba = net::as_rgba(std::move(*picture));
        ImageData image;
        image.width = static_cast<int>(rgba.width);
        image.height = static_cast<int>(rgba.height);
        image.rgba = std::move(rgba.pixels);
        return image;
    }
    case ImageFormat::Svg:
        return util::unexpected(std::string("an SVG document needs a pixel size"));
    case ImageFormat::Unknown:
        break;
    }
    return util::unexpected(std::string("unknown picture format"));
}

util::Expected<ImageData, std::string> rasterize_svg(std::span<uint8_t const> bytes, int width, int height, DecodeLimits limits)
{
    if (bytes.empty())
        return util::unexpected(std::string("no SVG data"));
    if (bytes.size() > limits.max_bytes)
        return util::unexpected(fmt::format("the SVG document is too large ({} bytes)", bytes.size()));
    if (auto ok = check_size(width, height, limits); !ok)
        return util::unexpected(ok.error());
    // GLib expects the error pointer to be null before a call that may set it.
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (!handle) {
        // The message is copied into a string before the GError that owns the text is freed.
        std::string message = error ? error->message : "unreadable SVG";
        if (error)
            g_error_free(error);
        return util::unexpected(message);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport { 0, 0, static_cast<double>(width), static_cast<double>(height) };
    bool rendered = rsvg_handle_render_document(handle, cr, &viewport, &error);
    // The context and the handle are released before the result is checked, so both outcomes share
    // this cleanup; the surface lives on until its pixels are read or the failure is returned.
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!rendered) {
        std::string message = error ? error->message : "the SVG document could not be drawn";
        if (error)
            g_error_free(error);
        cairo_surface_destroy(surface);
        return util::unexpected(message);
    }
    // Cairo requires a flush before the pixel memory is read directly, so that pending drawing
    // reaches it.
    cairo_surface_flush(surface);
    ImageData image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Cairo stores premultiplied ARGB in native byte order (BGRA here).
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by stride, which may exceed width * 4 bytes. Reading whole 32-bit
        // values lets the shifts below pick out channels whatever the byte order.
        auto const* row = reinterpret_cast<uint32_t const*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            uint8_t a = p >> 24;
            uint8_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Undoes the premultiplication with rounding to nearest: red 64 at alpha 128 gives (64
            // * 255 + 64) / 128 = 128. Alpha 0 is skipped to avoid dividing by zero, and at 255
            // the channels are already straight.
            if (a != 0 && a != 255) {
                r = static_cast<uint8_t>(std::min(255u, (r * 255u + a / 2) / a));
                g = static_cast<uint8_t>(std::min(255u, (g * 255u + a / 2) / a));
                b = static_cast<uint8_t>(std::min(255u, (b * 255u + a / 2) / a));
            }
            uint8_t* out = &image.rgba[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

std::vector<uint8_t> encode_png(ImageData const& image)
{
    std::vector<uint8_t> out;
    if (image.is_empty())
        return out;
    // stb hands over the encoded data through a C callback, so the lambda captures nothing and
    // reaches the output vector through the context pointer. Appending keeps the result right
    // however many chunks arrive.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            auto const* p = static_cast<uint8_t const*>(data);
            bytes->insert(bytes->end(), p, p + size);
        },
        &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    return out;
}

bool write_png(std::string const& path, ImageData const& image)
{
    if (image.is_empty())
        return false;
    // The last argument is the row stride: rows are tightly packed, so rgba must hold width *
    // height * 4 bytes.
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

}

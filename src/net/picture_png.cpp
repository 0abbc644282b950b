// PNG through libpng's simplified reader, which checks every chunk and turns
// 16-bit, palette and low-bit-depth files into plain 8-bit channels.

#include "net/picture_codecs.h"

#include <fmt/format.h>
#include <png.h>

#include <memory>

namespace net::codecs {

namespace {

// Frees what libpng attached to the image, not the struct itself, which lives on decode_png's
// stack.
struct ImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};

}

Decoded decode_png(std::string_view bytes, PictureLimits const& limits)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    // Declared after image, so it is destroyed first, and the early returns below still release
    // the reader.
    std::unique_ptr<png_image, ImageFree> guard(&image);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return util::unexpected(fmt::format("the picture could not be read: {}", image.message));

    // The begin call has filled image.format from the header; both flags must be taken before it
    // is overwritten below. A palette file with transparency has both set and becomes Rgba, 4
    // bytes per pixel.
    bool const color = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    bool const alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    Picture picture;
    if (color)
        picture.format = alpha ? PixelFormat::Rgba : PixelFormat::Rgb;
    else
        picture.format = alpha ? PixelFormat::GrayAlpha : PixelFormat::Gray;
    int const channels = channel_count(picture.format);
    if (!fits(image.width, image.height, channels, limits.max_decoded_bytes))
        return too_large(image.width, image.height);

    // Asking for the plain 8-bit form of the file's own channels.
    image.format = color ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height * static_cast<std::size_t>(channels));
    // Stride 0 means rows without padding, as Picture requires. No background is needed since
    // alpha is kept, and no colour map since none of the four formats uses one.
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        return util::unexpected(fmt::format("the picture could not be decoded: {}", image.message));
    return picture;
}

}

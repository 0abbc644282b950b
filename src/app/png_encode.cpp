/*
 * Encodes RGBA pixels as PNG in memory with stb_image_write, collecting the output in a string.
 */
#include "app/png_encode.h"

// The writer's functions stay private to this file, so they cannot clash
// with another copy of the same writer elsewhere in the program.
#define STBIW_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <climits>

namespace app {

util::Expected<std::string, std::string> encode_png(RgbaImage const& image)
{
    // The writer takes int sizes and a row length of width x 4, so the width is held to a quarter
    // of INT_MAX.
    if (image.width == 0 || image.height == 0 || image.width > INT_MAX / 4 || image.height > INT_MAX)
        return util::unexpected(std::string("the picture has no usable size"));
    if (image.pixels.size() < std::size_t(image.width) * image.height * 4)
        return util::unexpected(std::string("the picture has fewer bytes than its size needs"));
    std::string out;
    // Captures nothing, so that it converts to the plain function pointer the writer expects; the
    // string travels as the context instead.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<char const*>(data), static_cast<std::size_t>(size));
    };
    int ok = stbi_write_png_to_func(append, &out, static_cast<int>(image.width), static_cast<int>(image.height), 4,
        image.pixels.data(), static_cast<int>(image.width) * 4);
    // The writer reports failure as 0.
    if (!ok)
        return util::unexpected(std::string("the PNG writer failed"));
    return out;
}

}

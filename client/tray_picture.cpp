/*
 * Turns the embedded window icon into the tray's picture: the icon is decoded, then reduced by
 * averaging square blocks of pixels, and an unusable image gives an empty picture.
 */
#include "client/tray_picture.h"

#include "client/window_start.h"
#include "log/log.h"

namespace embedded {
std::span<unsigned char const> window_icon(std::size_t index);
}

namespace client {

desktop::TrayPicture shrink_tray_picture(ui::ImageData const& image, int side)
{
    desktop::TrayPicture picture;
    if (image.is_empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return picture;
    // Only a larger square that divides into whole blocks is averaged: with side 64, a width of
    // 256 gives blocks of 4, while 64x64, 100x100 or 128x96 is copied unchanged.
    if (image.width != image.height || image.width <= side || image.width % side != 0) {
        picture.width = image.width;
        picture.height = image.height;
        picture.rgba = image.rgba;
        return picture;
    }
    int const block = image.width / side;
    picture.width = side;
    picture.height = side;
    picture.rgba.resize(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Colours are weighted by their alpha so that transparent
            // pixels lend the edges no colour of their own.
            std::uint64_t sums[4] = {};
            for (int dy = 0; dy < block; ++dy) {
                for (int dx = 0; dx < block; ++dx) {
                    auto const* p = &image.rgba[(static_cast<std::size_t>(y * block + dy) * image.width + x * block + dx) * 4];
                    for (int c = 0; c < 3; ++c)
                        sums[c] += static_cast<std::uint64_t>(p[c]) * p[3];
                    sums[3] += p[3];
                }
            }
            auto* out = &picture.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            std::uint64_t const count = static_cast<std::uint64_t>(block) * block;
            // Adding half the divisor rounds to the nearest value. A 2x2 block with one opaque
            // pixel of red 200 and three clear ones sums to 51000 and 255, giving red 200 and
            // alpha (255 + 2) / 4 = 64. A fully clear block would divide by zero, so its colours
            // are set to 0.
            for (int c = 0; c < 3; ++c)
                out[c] = sums[3] == 0 ? 0 : static_cast<std::uint8_t>((sums[c] + sums[3] / 2) / sums[3]);
            out[3] = static_cast<std::uint8_t>((sums[3] + count / 2) / count);
        }
    }
    return picture;
}

desktop::TrayPicture tray_picture()
{
    auto picture = shrink_tray_picture(decode_icon(embedded::window_icon(0)));
    if (!picture.rgba.empty())
        logging::logger(logging::tray).info("tray icon: from the bundled picture");
    return picture;
}

}

// The tray's picture: the program's icon shrunk by whole blocks.

#include "client/tray_picture.h"

#include <gtest/gtest.h>

namespace {

ui::ImageData filled(int side, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    ui::ImageData image;
    image.width = image.height = side;
    for (int i = 0; i < side * side; ++i)
        image.rgba.insert(image.rgba.end(), { r, g, b, a });
    return image;
}

TEST(TrayPicture, ShrinksByBlocksWithoutTransparentColour)
{
    // Half of each 2 × 2 block is opaque red, half transparent green: the
    // result is red at half cover, not a red-green mix.
    auto image = filled(4, 0, 255, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; x += 2) {
            auto* p = &image.rgba[(y * 4 + x) * 4];
            p[0] = 255, p[1] = 0, p[3] = 255;
        }
    auto picture = client::shrink_tray_picture(image, 2);
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(picture.rgba.begin(), picture.rgba.begin() + 4),
        (std::vector<std::uint8_t> { 255, 0, 0, 128 }));

    // The embedded icon is 256 pixels wide, which gives 64.
    EXPECT_EQ(client::shrink_tray_picture(filled(256, 1, 2, 3, 255)).width, 64);
    // Sides that are no multiple, and small pictures, stay as they are.
    EXPECT_EQ(client::shrink_tray_picture(filled(100, 1, 2, 3, 255)).width, 100);
    EXPECT_EQ(client::shrink_tray_picture(filled(32, 1, 2, 3, 255)).width, 32);
    // A buffer that does not match the size gives no picture at all.
    auto broken = filled(128, 1, 2, 3, 255);
    broken.rgba.pop_back();
    EXPECT_TRUE(client::shrink_tray_picture(broken).rgba.empty());
    EXPECT_TRUE(client::shrink_tray_picture({}).rgba.empty());
}

}

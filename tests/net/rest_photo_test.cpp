/*
 * Checks the path of a photo from decoding through shrinking to JPEG, and the parser for media
 * types. The pictures are made in memory from flat areas and sharp edges, so the expected pixels
 * can be worked out by hand. Exact values are compared where no JPEG lies between, and wide bounds
 * where one does.
 */
#include "net/rest/media_type.h"
#include "net/rest/photo.h"

#include <gtest/gtest.h>

namespace {

net::Picture solid(std::uint32_t width, std::uint32_t height, std::uint8_t value)
{
    return { width, height, net::PixelFormat::Rgb, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, value) };
}

// Columns [0, split) black, the rest white.
net::Picture split_columns(std::uint32_t width, std::uint32_t height, std::uint32_t split)
{
    auto picture = solid(width, height, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = split; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] = 255;
    return picture;
}

// Reads one channel only, which is enough because the test pictures have equal red, green and
// blue. It expects three bytes per pixel and a position inside the picture, and checks neither.
std::uint8_t red_at(net::Picture const& picture, std::uint32_t x, std::uint32_t y)
{
    return picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 3];
}

TEST(FitWithin, KeepsTheAspectRatioInsideTheSquare)
{
    struct Case {
        std::uint32_t width, height, fitted_width, fitted_height;
    };
    // The longer side becomes 512 and the other follows: 513x512 gives 512 * 512 / 513 = 511.002,
    // so 511. For 5000x3 the short side would be 0.3 and is held at 1. A picture that already
    // fits, such as 300x200, is not enlarged.
    std::vector<Case> cases {
        { 2000, 1000, 512, 256 },
        { 1000, 2000, 256, 512 },
        { 300, 200, 300, 200 },
        { 512, 512, 512, 512 },
        { 513, 512, 512, 511 },
        { 5000, 3, 512, 1 },
        { 2, 4000, 1, 512 },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(std::to_string(one.width) + "x" + std::to_string(one.height));
        auto fitted = net::fit_within(solid(one.width, one.height, 90), 512);
        EXPECT_EQ(fitted.width, one.fitted_width);
        EXPECT_EQ(fitted.height, one.fitted_height);
        // This check has to come first, since all_of also holds for an empty vector.
        ASSERT_EQ(fitted.pixels.size(), static_cast<std::size_t>(fitted.width) * fitted.height * 3);
        // A flat picture stays flat: the weights of every pixel add up to 1.
        EXPECT_TRUE(std::all_of(fitted.pixels.begin(), fitted.pixels.end(), [](auto v) { return v == 90; }));
    }
}

TEST(FitWithin, AveragesTheAreaEachPixelCovers)
{
    // Alternating columns average to grey.
    auto stripes = solid(1024, 2, 0);
    for (std::uint32_t x = 1; x < 1024; x += 2)
        for (std::uint32_t y = 0; y < 2; ++y)
            for (int c = 0; c < 3; ++c)
                stripes.pixels[(y * 1024 + x) * 3 + c] = 255;
    // Each output pixel covers two columns and two rows, half black and half white: 255 / 2 =
    // 127.5, rounded up to 128.
    auto grey = net::fit_within(stripes, 512);
    ASSERT_EQ(grey.width, 512u);
    ASSERT_EQ(grey.height, 1u);
    EXPECT_EQ(red_at(grey, 0, 0), 128);
    EXPECT_EQ(red_at(grey, 511, 0), 128);

    // 600 to 512 columns: output column 170 covers source [199.22, 200.39),
    // a third of which is white.
    auto edge = net::fit_within(split_columns(600, 600, 200), 512);
    // One output column spans 600 / 512 = 1.171875 source columns. Column 169 ends before 200 and
    // 171 starts after it; of column 170, 0.390625 is white, so 255 / 3 = 85.
    EXPECT_EQ(red_at(edge, 169, 10), 0);
    EXPECT_EQ(red_at(edge, 170, 10), 85);
    EXPECT_EQ(red_at(edge, 171, 10), 255);
}

TEST(ToRgb, SpreadsGreyAndDropsAlpha)
{
    // The first pixel is fully transparent and still keeps its grey of 10: alpha is dropped, not
    // blended in.
    net::Picture grey_alpha { 2, 1, net::PixelFormat::GrayAlpha, { 10, 0, 200, 255 } };
    auto rgb = net::to_rgb(grey_alpha);
    EXPECT_EQ(rgb.format, net::PixelFormat::Rgb);
    EXPECT_EQ(rgb.pixels, (std::vector<std::uint8_t> { 10, 10, 10, 200, 200, 200 }));

    net::Picture rgba { 1, 1, net::PixelFormat::Rgba, { 1, 2, 3, 0 } };
    EXPECT_EQ(net::to_rgb(rgba).pixels, (std::vector<std::uint8_t> { 1, 2, 3 }));
}

TEST(PhotoJpeg, DecodesFitsAndEncodes)
{
    auto jpeg = net::encode_jpeg(split_columns(1200, 900, 600), 90);
    ASSERT_TRUE(jpeg) << jpeg.error();
    auto photo = net::photo_jpeg(*jpeg);
    ASSERT_TRUE(photo) << photo.error();
    auto decoded = net::decode_picture(*photo);
    ASSERT_TRUE(decoded) << decoded.error();
    // 1200x900 shrinks to 512x384, which moves the edge from column 600 to 256. The samples at 10
    // and 500 lie far from it, and the bounds leave room for JPEG's losses.
    EXPECT_EQ(decoded->width, 512u);
    EXPECT_EQ(decoded->height, 384u);
    EXPECT_LT(red_at(*decoded, 10, 10), 20);
    EXPECT_GT(red_at(*decoded, 500, 10), 235);

    EXPECT_FALSE(net::photo_jpeg("GIF89a not decoded"));
    EXPECT_FALSE(net::photo_jpeg(""));
}

TEST(MediaType, AcceptsTypesWithParametersAndRefusesTheRest)
{
    for (std::string_view usable : { "image/png", "text/plain; charset=utf-8", "application/vnd.example+json", "multipart/x;boundary=\"a b\"",
             "text/plain ;a=b; c=\"d\\\"e\"" }) {
        SCOPED_TRACE(usable);
        EXPECT_TRUE(net::check_media_type(usable));
    }
    struct Case {
        std::string_view text;
        std::string_view reason;
    };
    // Positions count bytes from 0, and "at the end" means that the text ran out. The carriage
    // return must be refused because a line break in a header value would start a new header.
    // Bytes such as 0x0d and 0xc3 are reported in hex, a blank as a quoted character.
    std::vector<Case> cases {
        { "", "the type is missing at the end" },
        { "image", "a slash is missing at the end" },
        { "/png", "'/' at position 0 is not allowed where the type belongs" },
        { "image/", "the subtype is missing at the end" },
        { "ima ge/png", "' ' at position 3 is not allowed where a slash belongs" },
        { "image/png;", "a parameter name is missing at the end" },
        { "image/png; q", "an equals sign is missing at the end" },
        { "image/png; q=", "a parameter value is missing at the end" },
        { "image/png; q=\"open", "a quoted value is not closed" },
        { "image/png\r\nX-Evil: 1", "byte 0x0d at position 9 is not allowed" },
        { "image/p\xC3\xA9g", "byte 0xc3 at position 7 is not allowed" },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.text);
        auto checked = net::check_media_type(one.text);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error(), one.reason);
    }
}

}

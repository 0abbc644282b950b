/*
 * Tests that PNG, WebP and SVG bytes become RGBA pixels or an error, and that textures are cached
 * by key and, for SVG, by size. The raster inputs are built in memory: pixels() makes a one-colour
 * picture, which encode_png() or webp() turns into a file's bytes. The cache test uses a
 * HeadlessBackend, whose count of live textures shows what the cache creates and gives back.
 */
#include "ui/core/image/image_decode.h"
#include "ui/core/texture_cache.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

using namespace ui;

namespace {

ImageData pixels(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    ImageData img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i)
        img.rgba.insert(img.rgba.end(), { r, g, b, a });
    return img;
}

// Lossless encoding keeps the colours exact, so tests can compare them by value. The row stride is
// width * 4 bytes. libwebp allocates out, so the bytes are copied before WebPFree() releases it; a
// failed encode returns 0 and gives an empty vector.
std::vector<uint8_t> webp(ImageData const& img)
{
    uint8_t* out = nullptr;
    size_t size = WebPEncodeLosslessRGBA(img.rgba.data(), img.width, img.height, img.width * 4, &out);
    std::vector<uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

std::vector<uint8_t> bytes_of(std::string_view s)
{
    return { s.begin(), s.end() };
}

// White covers x 0 to 12 of 24 and the rest stays transparent; at 48 pixels the edge falls at x =
// 24.
std::string const square_svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                               R"(<rect x="0" y="0" width="12" height="24" fill="white"/></svg>)";

}

TEST(ImageDecode, RasterFormatsDecodeToStraightRgba)
{
    // Alpha 128 tells straight from premultiplied colour: premultiplied, the red of 10 would come
    // back as about 5.
    auto png = encode_png(pixels(3, 2, 10, 20, 30, 128));
    auto decoded = decode_image(png);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(std::vector<uint8_t>(decoded->rgba.begin(), decoded->rgba.begin() + 4), (std::vector<uint8_t> { 10, 20, 30, 128 }));

    auto w = decode_image(webp(pixels(5, 4, 200, 100, 50)));
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(w->width, 5);
    EXPECT_EQ(w->rgba[0], 200);
    EXPECT_EQ(sniff_image_format(webp(pixels(1, 1, 0, 0, 0))), ImageFormat::WebP);
}

TEST(ImageDecode, BadInputGivesAnErrorAndNoPixels)
{
    auto png = encode_png(pixels(8, 8, 1, 2, 3));
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    // A PNG whose header claims 100000 x 100000 pixels.
    std::vector<uint8_t> huge = png;
    // Width and height are big-endian at bytes 16 and 20, after the 8-byte signature and the
    // chunk's length and type; 0x000186A0 is 100000.
    for (int i : { 16, 20 }) {
        huge[i] = 0x00;
        huge[i + 1] = 0x01;
        huge[i + 2] = 0x86;
        huge[i + 3] = 0xA0;
    }
    auto damaged_webp = webp(pixels(4, 4, 9, 9, 9));
    // Keeps the 12-byte RIFF header and the 8-byte chunk header, with no image data after them.
    damaged_webp.resize(20);
    struct Case {
        char const* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "garbage", bytes_of("not a picture at all") },
        { "truncated PNG", truncated },
        { "oversized PNG header", huge },
        { "truncated WebP", damaged_webp },
        { "SVG without a size", bytes_of(square_svg) },
    };
    for (auto const& c : cases) {
        auto result = decode_image(c.bytes);
        ASSERT_FALSE(result) << c.name;
        EXPECT_FALSE(result.error().empty()) << c.name;
    }
    DecodeLimits small;
    small.max_bytes = 10;
    EXPECT_FALSE(decode_image(png, small));
}

TEST(ImageDecode, SvgRasterisesAtTheExactSize)
{
    auto img = rasterize_svg(bytes_of(square_svg), 48, 48);
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(img->width, 48);
    EXPECT_EQ(img->height, 48);
    auto at = [&](int x, int y) { return img->rgba[(static_cast<size_t>(y) * 48 + x) * 4 + 3]; };
    EXPECT_EQ(at(10, 24), 255) << "the left half is filled";
    EXPECT_EQ(at(40, 24), 0);
    EXPECT_FALSE(rasterize_svg(bytes_of("<svg><rect"), 16, 16));
    EXPECT_FALSE(rasterize_svg(bytes_of(square_svg), 0, 16));
    EXPECT_FALSE(rasterize_svg(bytes_of(square_svg), 100000, 100000));
}

TEST(TextureCache, LoadsOncePerKeyAndSvgSize)
{
    // Outlives the cache in the inner block, so its count can be read after the cache is
    // destroyed.
    HeadlessBackend backend;
    {
        TextureCache cache(backend);
        auto svg = bytes_of(square_svg);
        cache.register_bytes("bytes://icon-send-24.svg", svg);
        // The first registration wins: these bytes are no SVG, so the load below would fail if
        // they had replaced it.
        cache.register_bytes("bytes://icon-send-24.svg", bytes_of("ignored"));
        auto a = cache.load("bytes://icon-send-24.svg", PixelSize { 24, 24 });
        ASSERT_TRUE(a.is_ready()) << a.error;
        EXPECT_EQ(a.width, 24);
        auto again = cache.load("bytes://icon-send-24.svg", PixelSize { 24, 24 });
        EXPECT_EQ(again.texture, a.texture);
        auto bigger = cache.load("bytes://icon-send-24.svg", PixelSize { 36, 36 });
        EXPECT_NE(bigger.texture, a.texture);
        EXPECT_EQ(cache.texture_count(), 2u);

        cache.register_bytes("bytes://broken.png", bytes_of("\x89PNG\r\n\x1a\nbroken"));
        auto broken = cache.load("bytes://broken.png");
        EXPECT_EQ(broken.state, TextureState::Failed);
        EXPECT_EQ(cache.texture_count(), 2u) << "a failure is not kept; the next load tries again";
        EXPECT_EQ(cache.load("bytes://missing").state, TextureState::Failed);

        auto photo = cache.load_image("https://example.invalid/photo.png", pixels(2, 2, 1, 1, 1));
        EXPECT_TRUE(photo.is_ready());
        EXPECT_EQ(backend.live_textures(), 3u);
        // Drops both sizes of the icon and its bytes: of three textures only the photo's remains.
        cache.forget("bytes://icon-send-24.svg");
        EXPECT_EQ(backend.live_textures(), 1u);
        EXPECT_FALSE(cache.has_bytes("bytes://icon-send-24.svg"));
    }
    EXPECT_EQ(backend.live_textures(), 0u) << "the cache gives its textures back";
}

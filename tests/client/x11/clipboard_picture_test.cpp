// The clipboard's picture through a real X server (run under Xvfb) and a
// real selection owner.

#include "app/png_encode.h"
#include "client/shell_gui.h"
#include "client/x11_clipboard.h"
#include "support/x11_selection_owner.h"
#include "ui/testing/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using test_support::X11SelectionOwner;

std::string png_of(std::uint32_t width, std::uint32_t height)
{
    app::RgbaImage image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4) };
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 7);
    auto png = app::encode_png(image);
    EXPECT_TRUE(png);
    return png ? *png : std::string {};
}

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A PNG whose header claims a picture of width × height; no pixels follow.
std::string png_header_only(std::uint32_t width, std::uint32_t height)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr = "IHDR";
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    put32(out, 13);
    out += ihdr;
    put32(out, crc32(ihdr));
    return out;
}

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server";
    }
};

TEST_F(X11Clipboard, NoOwnerOrNoPictureTargetGivesNoPicture)
{
    auto none = client::read_x11_clipboard_picture();
    ASSERT_TRUE(none);
    // Another test's owner may linger for a moment; only text is offered now.
    auto owner = X11SelectionOwner::start({ { "UTF8_STRING", "hello" }, { "text/plain", "hello" } });
    ASSERT_TRUE(owner);
    auto text_only = client::read_x11_clipboard_picture();
    ASSERT_TRUE(text_only);
    EXPECT_FALSE(text_only->has_value());
    EXPECT_GE(owner->answered(), 1);
}

TEST_F(X11Clipboard, PngIsTakenFirstWholeAndInChunks)
{
    struct Case {
        char const* name;
        std::size_t chunk;
    };
    std::string png = png_of(300, 200);
    ASSERT_GT(png.size(), 4096u);
    for (auto c : { Case { "in one property", 1 << 20 }, Case { "in INCR chunks", 4096 } }) {
        SCOPED_TRACE(c.name);
        auto owner = X11SelectionOwner::start(
            { { "image/bmp", "BM-not-this" }, { "image/png", png }, { "text/html", "<img>" } }, c.chunk);
        ASSERT_TRUE(owner);
        auto read = client::read_x11_clipboard_picture();
        ASSERT_TRUE(read) << read.error();
        ASSERT_TRUE(read->has_value());
        EXPECT_EQ((*read)->mime, "image/png");
        EXPECT_EQ((*read)->bytes, png);
    }
}

TEST_F(X11Clipboard, APictureOverTheLimitIsRefusedWithAReason)
{
    std::string big(200'000, 'x');
    for (std::size_t chunk : { std::size_t(1) << 20, std::size_t(16384) }) {
        auto owner = X11SelectionOwner::start({ { "image/png", big } }, chunk);
        ASSERT_TRUE(owner);
        auto read = client::read_x11_clipboard_picture({ .timeout = std::chrono::milliseconds(1500), .max_bytes = 100'000 });
        ASSERT_FALSE(read) << chunk;
        EXPECT_NE(read.error().find("too large"), std::string::npos);
    }
}

TEST_F(X11Clipboard, TheShellDecodesThePictureOrSaysWhyNot)
{
    ui::testkit::Harness harness;
    client::ShellGui gui(harness.ctx(), nullptr, nullptr, [] { return client::read_x11_clipboard_picture(); });
    {
        auto owner = X11SelectionOwner::start({ { "image/png", png_of(3, 2) } });
        ASSERT_TRUE(owner);
        auto picture = gui.clipboard_image();
        ASSERT_TRUE(picture) << picture.error();
        ASSERT_TRUE(picture->has_value());
        EXPECT_EQ((*picture)->width, 3u);
        EXPECT_EQ((*picture)->height, 2u);
        EXPECT_EQ((*picture)->pixels.size(), 3u * 2 * 4);
    }
    struct Case {
        char const* name;
        std::string bytes;
    };
    std::vector<Case> cases {
        { "20,000 x 20,000", png_header_only(20000, 20000) },
        { "not a picture", "definitely not a PNG" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = X11SelectionOwner::start({ { "image/png", c.bytes } });
        ASSERT_TRUE(owner);
        auto picture = gui.clipboard_image();
        ASSERT_FALSE(picture);
        EXPECT_TRUE(picture.error().starts_with("The picture on the clipboard cannot be attached: ")) << picture.error();
    }
}

}

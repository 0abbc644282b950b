/*
 * Builds small encoded pictures in memory, feeds them to net::decode_picture() and checks the
 * size, format, pixels or error text that comes back. The encoders turn one shared gradient into
 * PNG, JPEG or WebP strings, and further helpers splice an EXIF orientation block into a finished
 * JPEG or PNG. BMP variants are written field by field, so that a header can hold values an
 * encoder would not produce. The helpers keep no state between calls.
 */
#include "net/picture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A picture whose every pixel is distinct, so that a wrong transform shows.
std::vector<std::uint8_t> gradient(int width, int height, int channels)
{
    // Rows run top to bottom with no padding, the layout the encoders below are given. Values wrap
    // at 256, so red repeats in wide pictures: column 7 gives 7 * 40 = 280, stored as 24.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[static_cast<std::size_t>((y * width + x) * channels + c)] = static_cast<std::uint8_t>(c == 0 ? x * 40 : c == 1 ? y * 40 : 200);
    return pixels;
}

std::string encode_png(int width, int height, int channels)
{
    auto pixels = gradient(width, height, channels);
    std::string out;
    stbi_write_png_to_func([](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<std::size_t>(size)); },
        &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

std::string encode_jpeg(int width, int height)
{
    auto pixels = gradient(width, height, 3);
    tjhandle handle = tjInitCompress();
    unsigned char* data = nullptr;
    unsigned long length = 0;
    // With data null and length 0 the library allocates the output buffer itself, so it has to be
    // released with tjFree(). Pitch 0 means tightly packed rows, and 4:4:4 sampling keeps the full
    // colour resolution.
    tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &data, &length, TJSAMP_444, 95, 0);
    std::string out(reinterpret_cast<char*>(data), length);
    tjFree(data);
    tjDestroy(handle);
    return out;
}

std::string encode_webp(int width, int height)
{
    auto pixels = gradient(width, height, 4);
    std::uint8_t* data = nullptr;
    // The gradient's alpha of 200 makes the picture translucent, so the file really carries a
    // fourth channel.
    auto length = WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &data);
    std::string out(reinterpret_cast<char*>(data), length);
    WebPFree(data);
    return out;
}

// The CRC-32 that PNG chunks use, computed bit by bit from the lowest bit up.
std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // When the low bit is set, 0u - 1 is all ones and the polynomial is mixed in; otherwise
        // the mask is 0 and only the shift remains.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A TIFF block with one IFD entry: the orientation.
std::string tiff_with_orientation(int orientation, bool little_endian)
{
    std::string t;
    auto put16 = [&](int v) {
        if (little_endian) {
            t.push_back(static_cast<char>(v & 0xFF));
            t.push_back(static_cast<char>(v >> 8));
        } else {
            t.push_back(static_cast<char>(v >> 8));
            t.push_back(static_cast<char>(v & 0xFF));
        }
    };
    auto put32 = [&](std::uint32_t v) {
        if (little_endian) {
            put16(static_cast<int>(v & 0xFFFF));
            put16(static_cast<int>(v >> 16));
        } else {
            put16(static_cast<int>(v >> 16));
            put16(static_cast<int>(v & 0xFFFF));
        }
    };
    t += little_endian ? std::string("II*\0", 4) : std::string("MM\0*", 4);
    put32(8);
    put16(1);
    put16(0x0112);
    put16(3);
    put32(1);
    // A short value sits in the first two bytes of the four-byte field in either byte order, so
    // the padding follows it.
    put16(orientation);
    put16(0);
    // Offset 0 ends the chain of directories; the block is 26 bytes long in all.
    put32(0);
    return t;
}

std::string jpeg_with_orientation(std::string jpeg, int orientation, bool little_endian = false)
{
    auto payload = std::string("Exif\0\0", 6) + tiff_with_orientation(orientation, little_endian);
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    auto length = payload.size() + 2;
    std::string segment = "\xFF\xE1";
    segment.push_back(static_cast<char>(length >> 8));
    segment.push_back(static_cast<char>(length & 0xFF));
    segment += payload;
    // Offset 2 is just behind the start-of-image marker, so the EXIF segment comes first.
    return jpeg.insert(2, segment);
}

std::string png_with_orientation(std::string png, int orientation)
{
    auto data = tiff_with_orientation(orientation, false);
    std::string chunk;
    // A chunk's length covers its data alone, here 26, without the type and the CRC, and is
    // written high byte first.
    auto length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<char>((length >> shift) & 0xFF));
    chunk += "eXIf" + data + std::string(4, '\0'); // The CRC is not checked by the reader.
    // After the signature (8 bytes) and IHDR (25 bytes).
    return png.insert(33, chunk);
}

TEST(Picture, DecodesEachSupportedFormat)
{
    struct Case {
        char const* name;
        std::string bytes;
        net::PixelFormat format;
    };
    // JPEG is lossy, so the shared checks compare sizes and format, not pixel values. The 5 * 3 =
    // 15 pixels make 60 bytes for Rgba, 45 for Rgb and 15 for Gray.
    Case const cases[] = {
        { "png rgba", encode_png(5, 3, 4), net::PixelFormat::Rgba },
        { "png gray", encode_png(5, 3, 1), net::PixelFormat::Gray },
        { "jpeg", encode_jpeg(5, 3), net::PixelFormat::Rgb },
        { "webp", encode_webp(5, 3), net::PixelFormat::Rgba },
    };
    for (auto const& c : cases) {
        auto picture = net::decode_picture(c.bytes);
        ASSERT_TRUE(picture) << c.name << ": " << picture.error();
        EXPECT_EQ(picture->width, 5u) << c.name;
        EXPECT_EQ(picture->height, 3u) << c.name;
        EXPECT_EQ(picture->format, c.format) << c.name;
        EXPECT_EQ(picture->pixels.size(), 15u * static_cast<unsigned>(net::channel_count(c.format))) << c.name;
    }
}

TEST(Picture, BmpIsDecoded)
{
    auto pixels = gradient(4, 2, 3);
    std::string out;
    stbi_write_bmp_to_func([](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<std::size_t>(size)); },
        &out, 4, 2, 3, pixels.data());
    auto picture = net::decode_picture(out);
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->width, 4u);
    // BMP stores B G R rows bottom-up, yet the result must equal the R G B, top-down input byte
    // for byte.
    EXPECT_EQ(picture->pixels, pixels);
}

// A BMP file with a Windows 3 header (40 bytes), then masks, palette and
// rows as given; rows are padded to four bytes by the caller.
std::string bmp_file(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression, std::string const& extra, std::string const& rows)
{
    // Writes the lowest byte first, as BMP needs. A negative height passes through the cast in
    // two's complement, so -2 is stored as FE FF FF FF.
    auto le = [](std::string& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string info;
    le(info, 40, 4);
    le(info, static_cast<std::uint32_t>(width), 4);
    le(info, static_cast<std::uint32_t>(height), 4);
    le(info, 1, 2);
    le(info, static_cast<std::uint32_t>(bits), 2);
    le(info, compression, 4);
    le(info, static_cast<std::uint32_t>(rows.size()), 4);
    le(info, 2835, 4);
    le(info, 2835, 4);
    le(info, 0, 4);
    le(info, 0, 4);
    std::string file = "BM";
    // Pixel data begins behind the 14-byte file header, the 40-byte info header and the extra
    // bytes: a palette of four entries puts it at 14 + 40 + 16 = 70.
    auto offset = static_cast<std::uint32_t>(14 + info.size() + extra.size());
    le(file, offset + static_cast<std::uint32_t>(rows.size()), 4);
    le(file, 0, 4);
    le(file, offset, 4);
    return file + info + extra + rows;
}

TEST(Picture, BmpVariantsAreRead)
{
    using namespace std::string_literals;
    // Palette: 0 black, 1 red, 2 green, 3 blue (stored as B G R 0).
    auto const palette = "\0\0\0\0"s "\0\0\xff\0"s "\0\xff\0\0"s "\xff\0\0\0"s;
    struct Case {
        char const* name;
        std::string bytes;
        net::PixelFormat format;
        std::vector<std::uint8_t> pixels;
    };
    // Packed pixels start at the high bits: 0x80 in the one-bit case reads 1 0, red then black,
    // and 0x12 0x30 in the four-bit case reads 1 2 3. A negative height means that rows are stored
    // top-down. Five-bit samples are stretched to the full range, so 31 gives 255, and a channel
    // whose mask is zero reads as 0.
    Case const cases[] = {
        // Two rows stored bottom-up: the last stored row is the top one.
        { "1 bit", bmp_file(2, 2, 1, 0, palette.substr(0, 8), "\x40\0\0\0"s "\x80\0\0\0"s), net::PixelFormat::Rgb,
            { 255, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 255, 0, 0 } },
        { "4 bit", bmp_file(3, 1, 4, 0, palette, "\x12\x30\0\0"s), net::PixelFormat::Rgb,
            { 255, 0, 0, 0, 255, 0, 0, 0, 255 } },
        { "8 bit top-down", bmp_file(2, -2, 8, 0, palette, "\x01\x02\0\0"s "\x03\x00\0\0"s), net::PixelFormat::Rgb,
            { 255, 0, 0, 0, 255, 0, /**/ 0, 0, 255, 0, 0, 0 } },
        // 5-5-5: pure red is 0x7C00, and full white 0x7FFF.
        { "16 bit", bmp_file(2, 1, 16, 0, "", "\x00\x7c\xff\x7f"s), net::PixelFormat::Rgb,
            { 255, 0, 0, 255, 255, 255 } },
        // 5-6-5 through masks: green alone is 0x07E0.
        { "16 bit masks", bmp_file(1, 1, 16, 3, "\x00\xf8\0\0"s "\xe0\x07\0\0"s "\x1f\0\0\0"s, "\xe0\x07\0\0"s), net::PixelFormat::Rgb,
            { 0, 255, 0 } },
        { "16 bit masks without blue", bmp_file(1, 1, 16, 3, "\x00\xf8\0\0"s "\xe0\x07\0\0"s "\0\0\0\0"s, "\xff\xff\0\0"s), net::PixelFormat::Rgb,
            { 255, 255, 0 } },
        { "32 bit alpha", bmp_file(1, 1, 32, 0, "", "\x10\x20\x30\x80"s), net::PixelFormat::Rgba,
            { 0x30, 0x20, 0x10, 0x80 } },
        // An all-zero alpha byte means the writer did not fill it in.
        { "32 bit unused alpha", bmp_file(1, 1, 32, 0, "", "\x10\x20\x30\x00"s), net::PixelFormat::Rgba,
            { 0x30, 0x20, 0x10, 255 } },
    };
    for (auto const& c : cases) {
        auto picture = net::decode_picture(c.bytes);
        ASSERT_TRUE(picture) << c.name << ": " << picture.error();
        EXPECT_EQ(picture->format, c.format) << c.name;
        EXPECT_EQ(picture->pixels, c.pixels) << c.name;
    }
}

TEST(Picture, BrokenBmpFilesFailWithAReason)
{
    using namespace std::string_literals;
    // Two pixels of three bytes make 6, padded to 8 per row, so two rows take 16. This file must
    // decode, so that a variant made from it fails because of its own change.
    auto good = bmp_file(2, 2, 24, 0, "", std::string(16, '\x7f'));
    ASSERT_TRUE(net::decode_picture(good));
    auto far_offset = good;
    // Bytes 10 to 13 hold the data offset; setting the low two moves it from 54 to 65535.
    far_offset[10] = '\xff';
    far_offset[11] = '\xff';
    auto bad_header = good;
    // Byte 14 is the low byte of the info header's size, which was 40.
    bad_header[14] = 20;
    struct Case {
        char const* name;
        std::string bytes;
        char const* reason;
    };
    Case const cases[] = {
        { "cut off rows", good.substr(0, good.size() - 1), "cut off" },
        { "cut off header", good.substr(0, 30), "cut off" },
        { "data offset past the end", far_offset, "cut off" },
        { "unknown header", bad_header, "header size" },
        { "run-length", bmp_file(2, 2, 8, 1, "", std::string(8, '\0')), "run-length" },
        { "zero width", bmp_file(0, 2, 24, 0, "", ""), "no pixels" },
        { "bad depth", bmp_file(2, 2, 7, 0, "", std::string(8, '\0')), "bits per pixel" },
        { "masks missing", bmp_file(1, 1, 32, 3, "", "\0\0\0\0"s), "masks" },
        { "huge", bmp_file(0x7fffffff, 0x7fffffff, 32, 0, "", ""), "too large" },
    };
    for (auto const& c : cases) {
        auto picture = net::decode_picture(c.bytes);
        ASSERT_FALSE(picture) << c.name;
        EXPECT_NE(picture.error().find(c.reason), std::string::npos) << c.name << ": " << picture.error();
    }
}

TEST(Picture, QuarterTurnSwapsTheSides)
{
    auto stored = net::decode_picture(encode_jpeg(6, 2));
    ASSERT_TRUE(stored);
    for (bool little : { false, true }) {
        auto turned = net::decode_picture(jpeg_with_orientation(encode_jpeg(6, 2), 6, little));
        ASSERT_TRUE(turned) << turned.error();
        EXPECT_EQ(turned->width, 2u);
        EXPECT_EQ(turned->height, 6u);
    }
    auto png = net::decode_picture(png_with_orientation(encode_png(6, 2, 3), 8));
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(png->width, 2u);
    EXPECT_EQ(png->height, 6u);
}

TEST(Picture, OrientationsMoveThePixelsWhereTheyBelong)
{
    // A 3 x 2 picture of one channel, pixels named by their value:
    //   1 2 3
    //   4 5 6
    net::Picture picture { 3, 2, net::PixelFormat::Gray, { 1, 2, 3, 4, 5, 6 } };
    struct Case {
        int orientation;
        std::uint32_t width;
        std::vector<std::uint8_t> pixels;
    };
    // Orientations 5 to 8 swap the sides, so the width becomes 2. For 6, a clockwise quarter turn,
    // the top row is the left column read upwards: 4 1. For 8 it is the right column read
    // downwards: 3 6.
    Case const cases[] = {
        { 1, 3, { 1, 2, 3, 4, 5, 6 } },
        { 2, 3, { 3, 2, 1, 6, 5, 4 } },
        { 3, 3, { 6, 5, 4, 3, 2, 1 } },
        { 4, 3, { 4, 5, 6, 1, 2, 3 } },
        { 5, 2, { 1, 4, 2, 5, 3, 6 } },
        { 6, 2, { 4, 1, 5, 2, 6, 3 } },
        { 7, 2, { 6, 3, 5, 2, 4, 1 } },
        { 8, 2, { 3, 6, 2, 5, 1, 4 } },
    };
    for (auto const& c : cases) {
        auto out = net::apply_orientation(picture, c.orientation);
        EXPECT_EQ(out.width, c.width) << c.orientation;
        EXPECT_EQ(out.pixels, c.pixels) << c.orientation;
    }
}

TEST(Picture, RefusesWhatItMustNotDecode)
{
    std::string gif = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
    auto png = encode_png(4, 4, 4);
    // A PNG whose header claims 20000 x 10000 RGBA pixels, 800 MB once
    // decoded, with the header's checksum made right again.
    auto huge = png;
    // The width is at offset 16 and the height at 20, behind the signature, the chunk length and
    // the type, each high byte first: 20000 is 00 00 4E 20.
    for (int i = 0; i < 2; ++i) {
        std::uint32_t side = i == 0 ? 20000 : 10000;
        for (int k = 0; k < 4; ++k)
            huge[static_cast<std::size_t>(16 + i * 4 + k)] = static_cast<char>((side >> (24 - 8 * k)) & 0xFF);
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 in all, and is stored behind
    // them at 29. With the old value the file could be refused as damaged before its size is
    // looked at.
    auto crc = crc32(huge.substr(12, 17));
    for (int k = 0; k < 4; ++k)
        huge[static_cast<std::size_t>(29 + k)] = static_cast<char>((crc >> (24 - 8 * k)) & 0xFF);
    struct Case {
        char const* name;
        std::string bytes;
    };
    Case const cases[] = {
        { "gif", gif },
        { "empty", "" },
        { "text", "hello" },
        { "truncated png", png.substr(0, png.size() / 2) },
        { "truncated jpeg", encode_jpeg(8, 8).substr(0, 40) },
        { "broken webp", encode_webp(4, 4).substr(0, 20) },
        { "huge png", huge },
    };
    for (auto const& c : cases) {
        auto picture = net::decode_picture(c.bytes);
        EXPECT_FALSE(picture) << c.name;
        if (!picture) {
            EXPECT_FALSE(picture.error().empty()) << c.name;
        }
    }
    EXPECT_NE(net::decode_picture(gif).error().find("GIF"), std::string::npos);
    EXPECT_NE(net::decode_picture(huge).error().find("too large"), std::string::npos);
}

TEST(Picture, LimitsAreCheckedBeforeDecoding)
{
    auto png = encode_png(100, 100, 4);
    EXPECT_FALSE(net::decode_picture(png, { .max_encoded_bytes = 16, .max_decoded_bytes = 1u << 30 }));
    // Four channels of 100 x 100 pixels need 40000 bytes, and this limit is one short.
    EXPECT_FALSE(net::decode_picture(png, { .max_encoded_bytes = 1u << 30, .max_decoded_bytes = 100 * 100 * 4 - 1 }));
    // Both limits are inclusive: exactly the needed size passes.
    EXPECT_TRUE(net::decode_picture(png, { .max_encoded_bytes = png.size(), .max_decoded_bytes = 100 * 100 * 4 }));
}

TEST(Picture, BrokenExifLeavesThePictureAsStored)
{
    auto jpeg = encode_jpeg(6, 2);
    // An APP1 segment whose IFD offset points far outside the block.
    std::string payload = std::string("Exif\0\0", 6) + std::string("MM\0*\x7f\xff\xff\xff", 8);
    std::string segment = "\xFF\xE1";
    // The length 6 + 8 + 2 = 16 fits in the low byte, so the high byte is 0.
    segment.push_back(0);
    segment.push_back(static_cast<char>(payload.size() + 2));
    auto broken = jpeg;
    broken.insert(2, segment + payload);
    // 1 is the orientation that leaves pixels as they are; a block that cannot be followed falls
    // back to it and the picture still decodes.
    EXPECT_EQ(net::read_exif_orientation(broken), 1);
    auto picture = net::decode_picture(broken);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 6u);
    // Orientations run from 1 to 8, so 9 counts as no usable value.
    EXPECT_EQ(net::read_exif_orientation(jpeg_with_orientation(jpeg, 9)), 1);
}

}

// A small reader for the one EXIF field the client needs, the orientation.
// It looks for the EXIF block in the places the supported containers keep it
// (a JPEG APP1 segment, a PNG eXIf chunk, a WebP EXIF chunk) and walks the
// first image directory of the TIFF structure inside. Every read is bounds
// checked; anything unexpected gives the neutral orientation 1.

#include "net/picture.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace net {

namespace {

std::uint16_t read16(std::string_view b, std::size_t at, bool little)
{
    auto p = reinterpret_cast<unsigned char const*>(b.data()) + at;
    return little ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t read32(std::string_view b, std::size_t at, bool little)
{
    auto p = reinterpret_cast<unsigned char const*>(b.data()) + at;
    if (little)
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::uint32_t read32be(std::string_view b, std::size_t at)
{
    return read32(b, at, false);
}

// Reads the orientation from a TIFF structure ("II*\0" or "MM\0*" first).
int orientation_in_tiff(std::string_view tiff)
{
    if (tiff.size() < 8)
        return 1;
    bool little;
    if (std::memcmp(tiff.data(), "II*\0", 4) == 0)
        little = true;
    else if (std::memcmp(tiff.data(), "MM\0*", 4) == 0)
        little = false;
    else
        return 1;
    std::size_t ifd = read32(tiff, 4, little);
    if (ifd > tiff.size() || tiff.size() - ifd < 2)
        return 1;
    std::size_t entries = read16(tiff, ifd, little);
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t entry = ifd + 2 + i * 12;
        if (entry > tiff.size() || tiff.size() - entry < 12)
            return 1;
        if (read16(tiff, entry, little) != 0x0112)
            continue;
        // Type SHORT, count 1: the value sits in the first two bytes of the
        // value field.
        if (read16(tiff, entry + 2, little) != 3)
            return 1;
        int value = read16(tiff, entry + 8, little);
        return (value >= 1 && value <= 8) ? value : 1;
    }
    return 1;
}

std::optional<std::string_view> exif_in_jpeg(std::string_view b)
{
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF)
            return std::nullopt;
        auto marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // Start of scan or end of image: no metadata follows.
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        std::size_t length = read16(b, at + 2, false);
        if (length < 2 || at + 2 + length > b.size())
            return std::nullopt;
        auto segment = b.substr(at + 4, length - 2);
        if (marker == 0xE1 && segment.size() >= 6 && std::memcmp(segment.data(), "Exif\0\0", 6) == 0)
            return segment.substr(6);
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<std::string_view> exif_in_png(std::string_view b)
{
    std::size_t at = 8;
    while (at + 12 <= b.size()) {
        std::size_t length = read32be(b, at);
        auto type = b.substr(at + 4, 4);
        if (length > b.size() - at - 12)
            return std::nullopt;
        if (type == "eXIf")
            return b.substr(at + 8, length);
        if (type == "IDAT" || type == "IEND")
            return std::nullopt;
        at += 12 + length;
    }
    return std::nullopt;
}

std::optional<std::string_view> exif_in_webp(std::string_view b)
{
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        auto type = b.substr(at, 4);
        std::size_t length = read32(b, at + 4, true);
        if (length > b.size() - at - 8)
            return std::nullopt;
        if (type == "EXIF") {
            auto chunk = b.substr(at + 8, length);
            // Some writers keep the JPEG-style prefix.
            if (chunk.starts_with(std::string_view("Exif\0\0", 6)))
                chunk.remove_prefix(6);
            return chunk;
        }
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

}

int read_exif_orientation(std::string_view bytes)
{
    std::optional<std::string_view> tiff;
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xFF\xD8\xFF", 3) == 0)
        tiff = exif_in_jpeg(bytes);
    else if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        tiff = exif_in_png(bytes);
    else if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        tiff = exif_in_webp(bytes);
    return tiff ? orientation_in_tiff(*tiff) : 1;
}

}

/*
 * Turns the bytes of a picture file into a small JPEG: decode, convert to RGB, shrink, encode.
 * After the conversion a pixel is three bytes and rows follow each other without padding; the
 * shrinking and encoding steps count on that layout and do not look at the format. The shrinking
 * averages areas, first along the rows and then down the columns, with weights worked out once per
 * axis.
 */
#include "net/rest/photo.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace net {

namespace {

// One output pixel along an axis: the source pixels it covers and how much
// of each.
struct Span {
    // The entry weights[i] belongs to source pixel first + i.
    std::uint32_t first { 0 };
    std::vector<float> weights;
};

// The source interval [k·ratio, (k+1)·ratio) of every output pixel k, with
// the overlap of each source pixel as its weight; the weights of a span add
// up to 1.
std::vector<Span> spans(std::uint32_t source, std::uint32_t target)
{
    // Five pixels to two gives a ratio of 2.5: output 0 takes pixels 0, 1 and 2 with weights 0.4,
    // 0.4 and 0.2, output 1 takes pixels 2, 3 and 4 with 0.2, 0.4 and 0.4. Neither length may be
    // 0.
    double ratio = static_cast<double>(source) / target;
    std::vector<Span> out(target);
    for (std::uint32_t k = 0; k < target; ++k) {
        double start = k * ratio;
        double end = std::min<double>(source, (k + 1) * ratio);
        auto first = static_cast<std::uint32_t>(std::floor(start));
        // The last pixel touched: an end of 2.5 gives 2, and so does 3.0, because pixel 3 only
        // begins there.
        auto last = std::min(source - 1, static_cast<std::uint32_t>(std::ceil(end)) - 1);
        out[k].first = first;
        for (auto i = first; i <= last; ++i) {
            double overlap = std::min<double>(i + 1, end) - std::max<double>(i, start);
            out[k].weights.push_back(static_cast<float>(std::max(0.0, overlap) / (end - start)));
        }
    }
    return out;
}

// At least 1, so a very flat picture keeps a row: 2048 × 1 fitted to 512 has a factor of 0.25, and
// its height would round to 0.
std::uint32_t scaled(std::uint32_t length, double factor)
{
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(length * factor)));
}

}

Picture to_rgb(Picture const& picture)
{
    if (picture.format == PixelFormat::Rgb)
        return picture;
    Picture out { picture.width, picture.height, PixelFormat::Rgb, {} };
    // Widened before multiplying, so the product is not cut to 32 bits.
    auto count = static_cast<std::size_t>(picture.width) * picture.height;
    auto channels = channel_count(picture.format);
    out.pixels.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        auto const* from = &picture.pixels[i * channels];
        auto* to = &out.pixels[i * 3];
        // Grey formats use their first byte three times; the others give their first three bytes.
        // An alpha byte after them is never read.
        if (picture.format == PixelFormat::Gray || picture.format == PixelFormat::GrayAlpha)
            to[0] = to[1] = to[2] = from[0];
        else
            std::copy(from, from + 3, to);
    }
    return out;
}

Picture fit_within(Picture const& rgb, std::uint32_t side)
{
    if (rgb.width <= side && rgb.height <= side)
        return rgb;
    // The smaller factor makes both sides fit: 2000 × 1000 within 512 gives 0.256 and 0.512, so
    // the result is 512 × 256.
    double factor = std::min(static_cast<double>(side) / rgb.width, static_cast<double>(side) / rgb.height);
    auto width = scaled(rgb.width, factor);
    auto height = scaled(rgb.height, factor);
    auto across = spans(rgb.width, width);
    auto down = spans(rgb.height, height);

    // Rows first, into floats, then columns.
    std::vector<float> rows(static_cast<std::size_t>(rgb.height) * width * 3);
    // The intermediate picture has the new width but still the old height. Two passes give the
    // same average as one over the whole area, since each overlap is a width times a height.
    for (std::uint32_t y = 0; y < rgb.height; ++y) {
        auto const* source = &rgb.pixels[static_cast<std::size_t>(y) * rgb.width * 3];
        auto* target = &rows[static_cast<std::size_t>(y) * width * 3];
        for (std::uint32_t x = 0; x < width; ++x) {
            float sum[3] {};
            auto const& span = across[x];
            for (std::size_t k = 0; k < span.weights.size(); ++k)
                for (int c = 0; c < 3; ++c)
                    sum[c] += span.weights[k] * source[(span.first + k) * 3 + c];
            std::copy(sum, sum + 3, target + x * 3);
        }
    }
    Picture out { width, height, PixelFormat::Rgb, {} };
    out.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        auto const& span = down[y];
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (std::size_t k = 0; k < span.weights.size(); ++k)
                    sum += span.weights[k] * rows[((span.first + k) * width + x) * 3 + c];
                // Rounded, not cut off: float weights add up to 1 only nearly, and a sum of
                // 254.99998 should still give 255.
                out.pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c]
                    = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
        }
    }
    return out;
}

util::Expected<std::string, std::string> encode_jpeg(Picture const& rgb, int quality)
{
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    if (!handle)
        return util::unexpected(std::string(tjGetErrorStr2(nullptr)));
    // Left null so that TurboJPEG allocates the output itself; such a buffer has to be released
    // with tjFree.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    int result = tjCompress2(handle.get(), rgb.pixels.data(), static_cast<int>(rgb.width), 0, static_cast<int>(rgb.height),
        TJPF_RGB, &buffer, &size, TJSAMP_420, quality, 0);
    // Takes ownership before the result is tested, so a failed compression frees its buffer too.
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(buffer, tjFree);
    if (result != 0)
        return util::unexpected(std::string(tjGetErrorStr2(handle.get())));
    return std::string(reinterpret_cast<char const*>(buffer), size);
}

// The conversion has to come before the shrinking, which steps through three bytes per pixel.
util::Expected<std::string, std::string> photo_jpeg(std::string_view file_bytes)
{
    auto picture = decode_picture(file_bytes);
    if (!picture)
        return util::unexpected(std::move(picture.error()));
    return encode_jpeg(fit_within(to_rgb(*picture), photo_side), photo_quality);
}

}

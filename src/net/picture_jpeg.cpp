// JPEG through libjpeg-turbo. A file with small faults in its data (a cut-off
// end, a bad marker) still gives the part that could be read, as viewers do;
// a file whose header cannot be read fails.

#include "net/picture_codecs.h"

#include <fmt/format.h>
#include <turbojpeg.h>

#include <memory>

namespace net::codecs {

namespace {

struct HandleFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

}

Decoded decode_jpeg(std::string_view bytes, PictureLimits const& limits)
{
    std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
    if (!handle)
        return util::unexpected(std::string("the JPEG decoder could not be started"));
    auto const* data = reinterpret_cast<unsigned char const*>(bytes.data());
    auto const size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
        return util::unexpected(fmt::format("the picture could not be read: {}", tjGetErrorStr2(handle.get())));
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK)
        return util::unexpected(std::string("CMYK JPEG pictures are not supported"));
    bool const gray = colorspace == TJCS_GRAY;
    Picture picture;
    picture.format = gray ? PixelFormat::Gray : PixelFormat::Rgb;
    int const channels = channel_count(picture.format);
    if (width <= 0 || height <= 0)
        return util::unexpected(std::string("the picture has no pixels"));
    if (!fits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), channels, limits.max_decoded_bytes))
        return too_large(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));

    picture.width = static_cast<std::uint32_t>(width);
    picture.height = static_cast<std::uint32_t>(height);
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels));
    // A progressive file may carry any number of scans; a crafted one with
    // thousands would take minutes to decode, so their number is limited.
    int const flags = TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle.get(), data, size, picture.pixels.data(), width, 0, height, gray ? TJPF_GRAY : TJPF_RGB, flags) != 0
        && tjGetErrorCode(handle.get()) != TJERR_WARNING)
        return util::unexpected(fmt::format("the picture could not be decoded: {}", tjGetErrorStr2(handle.get())));
    return picture;
}

}

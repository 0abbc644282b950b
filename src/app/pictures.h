#pragma once

// Pictures fetched as bytes are decoded, scaled down and uploaded on the
// thread "decode", never on the UI thread. The App sends ImageJobs and takes
// DecodedImages back at the start of each frame's event handling.

#include "app/gui.h"
#include "net/channel.h"
#include "net/picture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace app {

namespace image_job {
struct Avatar {
    std::string key;
    std::string bytes;
};
struct File {
    std::int32_t file_id { 0 };
    bool original { false };
    std::string bytes;
};
// A picture attached from disk: the file is read here, never on the UI
// thread, where a slow disk or a large file would hold the window.
struct Preview {
    std::filesystem::path path;
    std::string name;
};
}

using ImageJob = std::variant<image_job::Avatar, image_job::File, image_job::Preview>;

namespace decoded_image {
struct Avatar {
    std::string key;
    TextureHandle texture;
};
struct File {
    std::int32_t file_id { 0 };
    bool original { false };
    TextureHandle texture;
};
struct Preview {
    std::filesystem::path path;
    TextureHandle texture;
};
}

using DecodedImage = std::variant<decoded_image::Avatar, decoded_image::File, decoded_image::Preview>;

// Thumbnails and avatars are capped at this many pixels on their longer
// side, full-size pictures at twice as many, bounding the GPU memory of one
// picture.
inline constexpr std::uint32_t thumbnail_side = 1024;
inline constexpr std::uint32_t original_side = 2048;
// Attachment previews in the composer are small and need no mipmaps.
inline constexpr std::uint32_t preview_side = 160;

struct Size {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    friend bool operator==(Size, Size) = default;
};

// The size that fits within max × max keeping the aspect ratio, rounded
// half away from zero and at least 1 on each side. A picture that already
// fits keeps its size: nothing is scaled up.
Size fit_within(Size source, std::uint32_t max_side);

// Any decoded picture as 8-bit RGBA.
RgbaImage to_rgba(net::Picture picture);

// Scales down by area averaging: each target pixel is the mean of the source
// pixels it covers, partly covered ones counted by the part covered.
RgbaImage scale_area_average(RgbaImage const& source, Size target);

// Decodes, fits within max_side and uploads one picture; none (with a
// warning naming the texture) when the bytes do not decode.
TextureHandle decode_image(GuiContext& gui, std::string const& name, std::string_view bytes, std::uint32_t max_side,
    Mipmaps mipmaps = Mipmaps::Linear);

// The texture name of a job: "avatar-{key}", "file-{id}" with "-original"
// for a full-size picture, or "pending-{name}" for an attachment's preview.
std::string texture_name_of(ImageJob const& job);

// The body of the thread "decode": one job at a time, until the App's end of
// either queue is gone.
void image_decoder_thread(net::Receiver<ImageJob> jobs, net::Sender<DecodedImage> results, std::shared_ptr<GuiContext> gui);

}

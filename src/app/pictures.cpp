/*
 * Turns encoded picture bytes into uploaded textures on a worker thread. image_decoder_thread
 * takes a job from one queue, names it with texture_name_of and passes its bytes to decode_image,
 * which decodes, picks a size with fit_within, scales if that size differs, and uploads. The
 * texture goes back through the second queue, followed by a repaint request. Scaling works on one
 * axis at a time, with weights worked out beforehand by spans_for.
 */
#include "app/pictures.h"

#include "log/log.h"
#include "net/rest/local_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

Size fit_within(Size source, std::uint32_t max_side)
{
    // An empty side would make the divisions below meaningless, so the size is handed back as it
    // is.
    if (source.width == 0 || source.height == 0)
        return source;
    if (source.width <= max_side && source.height <= max_side)
        return source;
    // The smaller ratio wins, so both sides fit: 3000x2000 with a limit of 1024 gives min(0.341,
    // 0.512), hence 1024x683.
    double scale = std::min(static_cast<double>(max_side) / source.width, static_cast<double>(max_side) / source.height);
    // std::round rounds halves away from zero.
    auto side = [&](std::uint32_t length) {
        // A very thin picture would otherwise lose a side: 5000x1 at 1024 scales the height to
        // 0.2, which rounds to 0 and is raised to 1.
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(length * scale)));
    };
    return { side(source.width), side(source.height) };
}

RgbaImage to_rgba(net::Picture picture)
{
    auto rgba = net::as_rgba(std::move(picture));
    return { rgba.width, rgba.height, std::move(rgba.pixels) };
}

namespace {

// The weights of the source pixels that one target pixel along an axis
// covers: the target pixel t spans [t·ratio, (t+1)·ratio) in source pixels.
struct Span {
    // weights[i] belongs to the source pixel first + i.
    std::uint32_t first { 0 };
    std::vector<float> weights;
};

// Both lengths must be non-zero, which scale_area_average checks before calling. For 5 source and
// 2 target pixels the ratio is 2.5: the first span starts at 0 with weights 0.4, 0.4, 0.2, the
// second at 2 with 0.2, 0.4, 0.4. Pixel 2 is shared by both.
std::vector<Span> spans_for(std::uint32_t source_length, std::uint32_t target_length)
{
    std::vector<Span> spans(target_length);
    double ratio = static_cast<double>(source_length) / target_length;
    for (std::uint32_t t = 0; t < target_length; ++t) {
        double begin = t * ratio;
        // Rounding in the product could carry the last span past the end of the source.
        double end = std::min<double>((t + 1) * ratio, source_length);
        auto first = static_cast<std::uint32_t>(std::floor(begin));
        // The end is exclusive: a span ending at exactly 2.0 has pixel 1 as its last, one ending
        // at 2.5 has pixel 2.
        auto last = std::min<std::uint32_t>(source_length - 1, static_cast<std::uint32_t>(std::ceil(end)) - 1);
        auto& span = spans[t];
        span.first = first;
        double total = end - begin;
        for (std::uint32_t s = first; s <= last; ++s) {
            double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            // Dividing by the span's length makes the weights add up to about 1, so an area of one
            // colour keeps that colour.
            span.weights.push_back(static_cast<float>(std::max(0.0, covered) / total));
        }
    }
    return spans;
}

}

// The pixels must hold width x height x 4 bytes, since rows are reached by pointer arithmetic
// without a check. Averaging along x first and then along y gives the same mean as averaging over
// the whole rectangle, with far fewer multiplications.
RgbaImage scale_area_average(RgbaImage const& source, Size target)
{
    if (target.width == source.width && target.height == source.height)
        return source;
    if (target.width == 0 || target.height == 0 || source.width == 0 || source.height == 0)
        return { target.width, target.height, std::vector<std::uint8_t>(std::size_t(target.width) * target.height * 4) };

    // The weights depend only on the position along an axis, so each set is computed once and
    // reused for every row or column.
    auto columns = spans_for(source.width, target.width);
    auto rows = spans_for(source.height, target.height);

    // Horizontal pass into floats, one row of the source at a time, then
    // the vertical pass over those rows.
    std::vector<float> horizontal(std::size_t(target.width) * source.height * 4);
    for (std::uint32_t y = 0; y < source.height; ++y) {
        auto const* in = source.pixels.data() + std::size_t(y) * source.width * 4;
        auto* out = horizontal.data() + std::size_t(y) * target.width * 4;
        for (std::uint32_t x = 0; x < target.width; ++x) {
            auto const& span = columns[x];
            float sum[4] = { 0, 0, 0, 0 };
            for (std::size_t i = 0; i < span.weights.size(); ++i) {
                auto const* pixel = in + (std::size_t(span.first) + i) * 4;
                float weight = span.weights[i];
                for (int c = 0; c < 4; ++c)
                    sum[c] += pixel[c] * weight;
            }
            for (int c = 0; c < 4; ++c)
                out[std::size_t(x) * 4 + c] = sum[c];
        }
    }

    RgbaImage result { target.width, target.height, std::vector<std::uint8_t>(std::size_t(target.width) * target.height * 4) };
    std::size_t stride = std::size_t(target.width) * 4;
    std::vector<float> sum(stride);
    for (std::uint32_t y = 0; y < target.height; ++y) {
        // The buffer is shared by all target rows, so the previous row's sums must be cleared.
        std::fill(sum.begin(), sum.end(), 0.0f);
        auto const& span = rows[y];
        for (std::size_t i = 0; i < span.weights.size(); ++i) {
            // Whole intermediate rows are added one after another, which walks memory in order
            // instead of jumping down each column.
            auto const* in = horizontal.data() + (std::size_t(span.first) + i) * stride;
            float weight = span.weights[i];
            for (std::size_t j = 0; j < stride; ++j)
                sum[j] += in[j] * weight;
        }
        auto* out = result.pixels.data() + std::size_t(y) * stride;
        // Float error can push a sum slightly past 255, and the cast to a byte would then wrap to
        // a dark value without the clamp.
        for (std::size_t j = 0; j < stride; ++j)
            out[j] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[j]), 0l, 255l));
    }
    return result;
}

TextureHandle decode_image(GuiContext& gui, std::string const& name, std::string_view bytes, std::uint32_t max_side,
    Mipmaps mipmaps)
{
    auto picture = net::decode_picture(bytes);
    if (!picture) {
        logging::logger(logging::app).warn("could not decode {}: {}", name, picture.error());
        return nullptr;
    }
    // The size is read before the picture is moved away below.
    Size source { picture->width, picture->height };
    Size target = fit_within(source, max_side);
    RgbaImage image = to_rgba(std::move(*picture));
    if (target != source) {
        logging::logger(logging::app).info("{} is {}x{}; scaling it down before upload", name, source.width, source.height);
        image = scale_area_average(image, target);
    }
    return gui.upload_texture(name, std::move(image), mipmaps);
}

std::string texture_name_of(ImageJob const& job)
{
    if (auto const* avatar = std::get_if<image_job::Avatar>(&job))
        return "avatar-" + avatar->key;
    if (auto const* preview = std::get_if<image_job::Preview>(&job))
        return "pending-" + preview->name;
    // Avatar and Preview are ruled out above, so this get cannot throw. File 42 in full size
    // becomes "file-42-original".
    auto const& file = std::get<image_job::File>(job);
    return "file-" + std::to_string(file.file_id) + (file.original ? "-original" : "");
}

void image_decoder_thread(net::Receiver<ImageJob> jobs, net::Sender<DecodedImage> results, std::shared_ptr<GuiContext> gui)
{
    while (auto job = jobs.receive()) {
        // Taken before the branches below, which move the key or path out of the job.
        std::string name = texture_name_of(*job);
        DecodedImage result;
        if (auto* avatar = std::get_if<image_job::Avatar>(&*job)) {
            auto texture = decode_image(*gui, name, avatar->bytes, thumbnail_side);
            // A failed avatar sends no result at all, unlike a failed file.
            if (!texture)
                continue;
            result = decoded_image::Avatar { std::move(avatar->key), std::move(texture) };
        } else if (auto* preview = std::get_if<image_job::Preview>(&*job)) {
            // Read from the opened descriptor, which must still be a regular
            // file within the limit: a file swapped for a pipe or grown since
            // it was attached gets no preview rather than holding the thread.
            auto bytes = net::read_local_file(preview->path, net::max_attachment_bytes);
            if (!bytes) {
                logging::logger(logging::app).warn("no preview of {}: {}", name, bytes.error().reason);
                continue;
            }
            auto texture = decode_image(*gui, name, *bytes, preview_side, Mipmaps::None);
            if (!texture)
                continue;
            result = decoded_image::Preview { std::move(preview->path), std::move(texture) };
        } else {
            auto& file = std::get<image_job::File>(*job);
            // A file that does not decode is reported too, with no texture,
            // so that it shows as a file instead of a placeholder for good.
            auto texture = decode_image(*gui, name, file.bytes, file.original ? original_side : thumbnail_side);
            result = decoded_image::File { file.file_id, file.original, std::move(texture) };
        }
        // A failed send means nobody takes results any more, so the thread ends without decoding
        // the remaining jobs.
        if (!results.send(std::move(result)))
            return;
        // Requested only after the send, so that the frame it causes finds the result already in
        // the queue.
        gui->request_repaint();
    }
}

}

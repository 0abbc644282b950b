/*
 * Opens the default microphone and speaker and hands them back already running. Each direction
 * goes through the same steps: get the device, choose a configuration, wrap the callback in an
 * adapter for that sample format and channel count, then build and start the stream. Any error
 * returns at once, and the local owners close whatever had been started before it.
 */
#include "call/audio/streams.h"

#include "call/audio/convert.h"
#include "call/audio/errors.h"
#include "log/log.h"

#include <limits>
#include <utility>

namespace audio {

// Either pointer may be null, which marks a direction that was not opened.
AudioStreams::AudioStreams(std::unique_ptr<AudioStream> input, std::unique_ptr<AudioStream> output,
    json::JsonValue info)
    : m_input(std::move(input))
    , m_output(std::move(output))
    , m_info(std::move(info))
{
}

namespace {

// Rate and sample format must both fit: a range in another format is passed over even if it spans
// 48000 Hz.
bool allows_call_rate(ConfigRange const& range)
{
    return range.min_rate <= sample_rate && range.max_rate >= sample_rate
        && (range.format == SampleFormat::I16 || range.format == SampleFormat::F32);
}

bool uses_i16(SampleFormat format) { return format == SampleFormat::I16; }

// Builds and starts one direction's stream; a stream that will not start is
// closed again before the error goes back.
template<typename Build>
util::Expected<std::unique_ptr<AudioStream>, std::string> start(Build&& build)
{
    StreamResult built = build();
    if (!built)
        return util::unexpected(std::move(built.error()));
    std::unique_ptr<AudioStream> stream = std::move(*built);
    if (auto played = stream->play(); !played)
        return util::unexpected(std::move(played.error()));
    return stream;
}

}

util::Expected<ChosenConfig, std::string> choose_config(AudioDevice const& device)
{
    auto ranges = device.supported_configs();
    if (!ranges)
        return util::unexpected(std::move(ranges.error()));
    // Points into *ranges, so the list has to stay alive and unchanged until the result is built.
    ConfigRange const* kept = nullptr;
    for (ConfigRange const& range : *ranges) {
        // The strict comparison keeps the first of equals: from stereo float, mono 16-bit and mono
        // float, in that order, the mono 16-bit range is kept.
        if (allows_call_rate(range) && (kept == nullptr || range.channels < kept->channels))
            kept = &range;
    }
    if (kept != nullptr)
        return ChosenConfig { { kept->channels, sample_rate }, kept->format };
    // Reached when no range qualified, which includes an empty list. Channels and format come from
    // the default, but its own rate is replaced by 48000 Hz. A list that could not be read has
    // already failed above and does not get here.
    auto fallback = device.default_config();
    if (!fallback)
        return util::unexpected(std::move(fallback.error()));
    return ChosenConfig { { fallback->channels, sample_rate }, fallback->format };
}

json::JsonValue device_info_json(AudioDevice const& device, std::uint32_t rate, std::uint16_t channels,
    SampleFormat format)
{
    auto name = device.name();
    return json::JsonValue::object({
        { "channels", static_cast<unsigned>(channels) },
        { "device", name ? std::move(*name) : std::string() },
        { "format", format_name(format) },
        { "rate", static_cast<unsigned>(rate) },
    });
}

void on_input_error(std::string const& error)
{
    logging::logger(logging::call_audio).warn("call: input stream: {}", error);
}

void on_output_error(std::string const& error)
{
    logging::logger(logging::call_audio).warn("call: output stream: {}", error);
}

OpenResult open_streams(AudioBackend& backend, std::optional<CaptureSink> capture, std::optional<PlaybackSource> playback)
{
    std::vector<std::pair<std::string, json::JsonValue>> info;
    std::unique_ptr<AudioStream> input;
    std::unique_ptr<AudioStream> output;

    // Without a sink no capture device is asked for, and the information gets no "input" key.
    if (capture) {
        auto device = backend.default_device(Direction::Capture);
        if (!device)
            return util::unexpected(std::string(errors::no_microphone));
        auto chosen = choose_config(*device);
        if (!chosen)
            return util::unexpected(std::move(chosen.error()));
        info.emplace_back("input", device_info_json(*device, sample_rate, chosen->config.channels, chosen->format));
        // The sink now belongs to the adapter and then to data, so an error from here on destroys
        // it along with them.
        CaptureAdapter adapter(std::move(*capture), chosen->config.channels);
        InputCallback data = uses_i16(chosen->format) ? InputCallback(InputI16(std::move(adapter)))
                                                      : InputCallback(InputF32(std::move(adapter)));
        // start calls the lambda once, before it returns, so capturing locals by reference and
        // moving data out are both sound.
        auto started = start([&] { return backend.build_input_stream(*device, chosen->config, std::move(data), on_input_error); });
        if (!started)
            return util::unexpected(std::move(started.error()));
        input = std::move(*started);
    }

    if (playback) {
        auto device = backend.default_device(Direction::Playback);
        // The microphone may already be running here; returning destroys input, which closes it,
        // so a missing speaker does not leave a half-open pair.
        if (!device)
            return util::unexpected(std::string(errors::no_speaker));
        auto chosen = choose_config(*device);
        if (!chosen)
            return util::unexpected(std::move(chosen.error()));
        info.emplace_back("output", device_info_json(*device, sample_rate, chosen->config.channels, chosen->format));
        OutputWriter writer(std::move(*playback), chosen->config.channels);
        OutputCallback data = uses_i16(chosen->format) ? OutputCallback(OutputI16(std::move(writer)))
                                                       : OutputCallback(OutputF32(std::move(writer)));
        auto started = start([&] { return backend.build_output_stream(*device, chosen->config, std::move(data), on_output_error); });
        if (!started)
            return util::unexpected(std::move(started.error()));
        output = std::move(*started);
    }

    // The streams are already playing, so their callbacks may run before the caller has stored the
    // result.
    return AudioStreams(std::move(input), std::move(output), json::JsonValue::object(std::move(info)));
}

}

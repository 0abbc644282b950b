/*
 * Simulates audio devices and streams in memory, with the caller acting as the device thread.
 * default_device hands out a snapshot of the configured device, building a stream from it stores
 * the callbacks in m_streams, and play() on the returned handle makes that stream eligible for
 * capture, pull and fail. One mutex guards all backend state and is held while a callback runs, so
 * a callback must not call back into the backend or destroy a stream handle: the mutex is not
 * recursive and the thread would block on itself.
 */
#include "call/audio/fake_backend.h"

#include <algorithm>

namespace audio {

FakeDevice fake_microphone(std::uint16_t channels, SampleFormat format)
{
    FakeDevice device;
    device.name = std::string("Fake microphone");
    // The single range spans 8000 to 48000 Hz, so the default rate below is its upper end.
    device.ranges = std::vector<ConfigRange> { { channels, 8000, 48000, format } };
    device.default_config = DeviceConfig { channels, 48000, format };
    return device;
}

FakeDevice fake_speaker(std::uint16_t channels, SampleFormat format)
{
    FakeDevice device;
    device.name = std::string("Fake speaker");
    device.ranges = std::vector<ConfigRange> { { channels, 8000, 48000, format } };
    device.default_config = DeviceConfig { channels, 48000, format };
    return device;
}

namespace {

// Carries its own copy of the FakeDevice, so a later set_device does not alter a device already
// handed out, including its build and play errors.
class FakeAudioDevice final : public AudioDevice {
public:
    FakeAudioDevice(Direction direction, FakeDevice spec)
        : m_direction(direction)
        , m_spec(std::move(spec))
    {
    }
    Direction direction() const override { return m_direction; }
    util::Expected<std::string, std::string> name() const override { return m_spec.name; }
    util::Expected<std::vector<ConfigRange>, std::string> supported_configs() const override { return m_spec.ranges; }
    util::Expected<DeviceConfig, std::string> default_config() const override { return m_spec.default_config; }
    FakeDevice const& spec() const { return m_spec; }

private:
    Direction m_direction;
    FakeDevice m_spec;
};

}

// One built stream, owned by m_streams and reached by its handle through a raw pointer. Only the
// callback matching `direction` is meaningful; the other is default-constructed.
struct FakeAudioBackend::Stream {
    Direction direction;
    StreamConfig config;
    InputCallback input;
    OutputCallback output;
    StreamErrorCallback error;
    // Copied from the device at build time, so play() can fail without the device still existing.
    std::optional<std::string> play_error;
    bool playing { false };

    bool f32() const
    {
        // Looks only at the callback for this direction, since the default-constructed one also
        // holds some alternative and would say nothing about the stream's format.
        return direction == Direction::Capture ? std::holds_alternative<InputF32>(input)
                                               : std::holds_alternative<OutputF32>(output);
    }
};

// The caller's ownership of a stream: destroying the handle removes the stream from the backend.
// It keeps a reference to the backend, so the backend must outlive each handle.
struct FakeStreamHandle final : public AudioStream {
    FakeStreamHandle(FakeAudioBackend& backend, FakeAudioBackend::Stream* stream)
        : m_backend(backend)
        , m_stream(stream)
    {
    }
    ~FakeStreamHandle() override { m_backend.remove(m_stream); }

    util::Expected<void, std::string> play() override
    {
        std::lock_guard lock(m_backend.m_mutex);
        // A failing stream stays built but not playing, so stream() still shows it while capture,
        // pull and fail pass it by.
        if (m_stream->play_error)
            return util::unexpected(*m_stream->play_error);
        m_stream->playing = true;
        return {};
    }

private:
    FakeAudioBackend& m_backend;
    FakeAudioBackend::Stream* m_stream;
};

FakeAudioBackend::FakeAudioBackend()
    : m_capture(fake_microphone())
    , m_playback(fake_speaker())
{
}

FakeAudioBackend::~FakeAudioBackend() = default;

void FakeAudioBackend::set_device(Direction direction, std::optional<FakeDevice> device)
{
    // Replaces only the description; streams already built keep running with their own settings.
    std::lock_guard lock(m_mutex);
    (direction == Direction::Capture ? m_capture : m_playback) = std::move(device);
}

std::unique_ptr<AudioDevice> FakeAudioBackend::default_device(Direction direction)
{
    std::lock_guard lock(m_mutex);
    auto const& device = direction == Direction::Capture ? m_capture : m_playback;
    if (!device)
        return nullptr;
    // Copies the description while the lock is held, so the returned device needs no locking of
    // its own.
    return std::make_unique<FakeAudioDevice>(direction, *device);
}

StreamResult FakeAudioBackend::build_input_stream(AudioDevice& device, StreamConfig const& config, InputCallback data,
    StreamErrorCallback error)
{
    // The cast is unchecked: the device must come from this class's default_device. Any other
    // AudioDevice type here is undefined behaviour.
    auto const& spec = static_cast<FakeAudioDevice&>(device).spec();
    // Returning before build() means a refused stream is not counted by builds().
    if (spec.build_error)
        return util::unexpected(*spec.build_error);
    return build(Direction::Capture, config, std::move(data), {}, std::move(error), spec.play_error);
}

StreamResult FakeAudioBackend::build_output_stream(AudioDevice& device, StreamConfig const& config,
    OutputCallback data, StreamErrorCallback error)
{
    auto const& spec = static_cast<FakeAudioDevice&>(device).spec();
    if (spec.build_error)
        return util::unexpected(*spec.build_error);
    return build(Direction::Playback, config, {}, std::move(data), std::move(error), spec.play_error);
}

StreamResult FakeAudioBackend::build(Direction direction, StreamConfig const& config, InputCallback input,
    OutputCallback output, StreamErrorCallback error, std::optional<std::string> play_error)
{
    std::lock_guard lock(m_mutex);
    ++(direction == Direction::Capture ? m_capture_builds : m_playback_builds);
    auto stream = std::make_unique<Stream>(Stream { direction, config, std::move(input), std::move(output),
        std::move(error), std::move(play_error), false });
    // The pointer stays valid when m_streams grows or shifts, because the vector moves the
    // unique_ptrs and not the Stream objects.
    Stream* raw = stream.get();
    m_streams.push_back(std::move(stream));
    return std::make_unique<FakeStreamHandle>(*this, raw);
}

// Taking the lock waits for a running callback to finish, and once the stream is erased no later
// call can find it.
void FakeAudioBackend::remove(Stream* stream)
{
    // Declared outside the locked block so that the Stream is destroyed after the mutex is
    // released; a callback's captured objects may then use the backend in their destructors.
    std::unique_ptr<Stream> gone;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_streams.begin(), m_streams.end(), [&](auto const& each) { return each.get() == stream; });
        if (found == m_streams.end())
            return;
        gone = std::move(*found);
        m_streams.erase(found);
    }
    // The callbacks (and what they hold) go outside the lock.
}

// The caller must hold m_mutex, and keep holding it while using the result, since remove() could
// otherwise free the stream. With several playing streams in one direction, the earliest built
// wins.
FakeAudioBackend::Stream* FakeAudioBackend::playing_locked(Direction direction) const
{
    for (auto const& each : m_streams) {
        if (each->direction == direction && each->playing)
            return each.get();
    }
    return nullptr;
}

std::optional<FakeAudioBackend::StreamView> FakeAudioBackend::stream(Direction direction) const
{
    std::lock_guard lock(m_mutex);
    for (auto const& each : m_streams) {
        // Unlike playing_locked, this also finds a stream that has not been started.
        if (each->direction == direction)
            return StreamView { each->config, each->f32(), each->playing };
    }
    return std::nullopt;
}

std::size_t FakeAudioBackend::builds(Direction direction) const
{
    std::lock_guard lock(m_mutex);
    return direction == Direction::Capture ? m_capture_builds : m_playback_builds;
}

// Delivers only if the playing stream was built with a 16-bit callback; there is no conversion, so
// a float stream gives false here and needs the other overload.
bool FakeAudioBackend::capture(std::span<std::int16_t const> frames)
{
    std::lock_guard lock(m_mutex);
    Stream* stream = playing_locked(Direction::Capture);
    if (stream == nullptr || !std::holds_alternative<InputI16>(stream->input))
        return false;
    std::get<InputI16>(stream->input)(frames);
    return true;
}

bool FakeAudioBackend::capture(std::span<float const> frames)
{
    std::lock_guard lock(m_mutex);
    Stream* stream = playing_locked(Direction::Capture);
    if (stream == nullptr || !std::holds_alternative<InputF32>(stream->input))
        return false;
    std::get<InputF32>(stream->input)(frames);
    return true;
}

std::optional<std::vector<std::int16_t>> FakeAudioBackend::pull_i16(std::size_t samples)
{
    std::lock_guard lock(m_mutex);
    Stream* stream = playing_locked(Direction::Playback);
    if (stream == nullptr || !std::holds_alternative<OutputI16>(stream->output))
        return std::nullopt;
    // Starts as silence, so samples the callback does not write come back as 0. `samples` counts
    // all channels: 960 stereo frames need 1920.
    std::vector<std::int16_t> out(samples, 0);
    std::get<OutputI16>(stream->output)(out);
    return out;
}

std::optional<std::vector<float>> FakeAudioBackend::pull_f32(std::size_t samples)
{
    std::lock_guard lock(m_mutex);
    Stream* stream = playing_locked(Direction::Playback);
    if (stream == nullptr || !std::holds_alternative<OutputF32>(stream->output))
        return std::nullopt;
    std::vector<float> out(samples, 0.0F);
    std::get<OutputF32>(stream->output)(out);
    return out;
}

// Only reports the error: the stream remains in the list and still counts as playing until its
// handle is destroyed. Returns false if no stream plays or it has no error callback.
bool FakeAudioBackend::fail(Direction direction, std::string const& error)
{
    std::lock_guard lock(m_mutex);
    Stream* stream = playing_locked(direction);
    if (stream == nullptr || !stream->error)
        return false;
    stream->error(error);
    return true;
}

}

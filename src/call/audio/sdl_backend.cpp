/*
 * Runs capture and playback on SDL's callback-driven audio devices. SdlBackend starts the audio
 * subsystem on first use, describes the default device and opens streams, giving SDL a heap-held
 * CallbackState as userdata. A stream opens paused; after play(), SDL's device thread calls
 * on_capture or on_playback, which pass the buffer on as typed samples or report a lost device
 * once. A process-wide lock covers starting the subsystem and listing, opening, starting and
 * closing devices, while the callbacks work without it.
 */
#include "call/audio/sdl_backend.h"

#include "call/audio/errors.h"
#include "log/log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

namespace audio {

namespace {

// SDL's device list and open devices are process-wide, so is the lock.
std::mutex& sdl_lock()
{
    static std::mutex lock;
    return lock;
}

// 20 ms at 48000 Hz per callback: one Opus frame, so each capture block
// wakes the encoder once and each device thread runs 50 times a second.
constexpr Uint16 block_frames = 960;

int is_capture(Direction direction) { return direction == Direction::Capture ? 1 : 0; }

// Byte order is dropped because only the sample type is reported. An unlisted format gives
// nullopt, which makes default_device keep its fallback spec.
std::optional<SampleFormat> from_sdl(SDL_AudioFormat format)
{
    switch (format) {
    case AUDIO_S8:
        return SampleFormat::I8;
    case AUDIO_U8:
        return SampleFormat::U8;
    case AUDIO_S16LSB:
    case AUDIO_S16MSB:
        return SampleFormat::I16;
    case AUDIO_U16LSB:
    case AUDIO_U16MSB:
        return SampleFormat::U16;
    case AUDIO_S32LSB:
    case AUDIO_S32MSB:
        return SampleFormat::I32;
    case AUDIO_F32LSB:
    case AUDIO_F32MSB:
        return SampleFormat::F32;
    default:
        return std::nullopt;
    }
}

// A plain description taken when the device was looked up; it holds no SDL handle, so it can be
// kept or dropped without affecting open streams.
class SdlDevice final : public AudioDevice {
public:
    SdlDevice(Direction direction, util::Expected<std::string, std::string> name, DeviceConfig spec)
        : m_direction(direction)
        , m_name(std::move(name))
        , m_spec(spec)
    {
    }

    Direction direction() const override { return m_direction; }
    util::Expected<std::string, std::string> name() const override { return m_name; }

    util::Expected<std::vector<ConfigRange>, std::string> supported_configs() const override
    {
        // One range from the default spec; SDL converts any rate to 48000.
        ConfigRange range;
        range.channels = m_spec.channels;
        // Widens the range to include 48000 in either case: a 44100 Hz device gives 44100 to
        // 48000, a 96000 Hz one gives 48000 to 96000.
        range.min_rate = std::min(m_spec.rate, std::uint32_t { 48000 });
        range.max_rate = std::max(m_spec.rate, std::uint32_t { 48000 });
        range.format = m_spec.format;
        return std::vector<ConfigRange> { range };
    }

    util::Expected<DeviceConfig, std::string> default_config() const override { return m_spec; }

private:
    Direction m_direction;
    util::Expected<std::string, std::string> m_name;
    DeviceConfig m_spec;
};

// Everything a device's callback needs; its address is SDL's userdata.
struct CallbackState {
    // Written by the opening thread and read on the device's thread, hence atomic. SDL knows the
    // id only after the open returns, so it cannot be set earlier.
    std::atomic<SDL_AudioDeviceID> id { 0 };
    // Touched only on the device's thread.
    bool lost { false };
    InputCallback input;
    OutputCallback output;
    StreamErrorCallback error;

    // True once SDL has stopped the device; reports the loss the first time.
    bool check_lost()
    {
        if (lost)
            return true;
        // Must not take sdl_lock: the closing thread holds it while waiting for this callback to
        // return, so locking here would deadlock.
        if (SDL_GetAudioDeviceStatus(id.load(std::memory_order_acquire)) != SDL_AUDIO_STOPPED)
            return false;
        // Set before the report, so later callbacks return early and the error is delivered once.
        lost = true;
        if (error)
            error(std::string(errors::device_gone));
        return true;
    }
};

void SDLCALL on_capture(void* user, Uint8* bytes, int length)
{
    auto& state = *static_cast<CallbackState*>(user);
    if (state.check_lost())
        return;
    // SDL's length is in bytes, so it is divided by the sample size below: 960 mono 16-bit frames
    // arrive as 1920 bytes and become 960 samples.
    auto const size = static_cast<std::size_t>(std::max(length, 0));
    if (auto* i16 = std::get_if<InputI16>(&state.input))
        (*i16)(std::span(reinterpret_cast<std::int16_t const*>(bytes), size / sizeof(std::int16_t)));
    else if (auto* f32 = std::get_if<InputF32>(&state.input))
        (*f32)(std::span(reinterpret_cast<float const*>(bytes), size / sizeof(float)));
}

void SDLCALL on_playback(void* user, Uint8* bytes, int length)
{
    auto& state = *static_cast<CallbackState*>(user);
    auto const size = static_cast<std::size_t>(std::max(length, 0));
    if (state.check_lost()) {
        // SDL still plays this buffer, so it must be filled even without a source. All-zero bytes
        // are silence in both formats opened here, signed 16-bit and float.
        std::memset(bytes, 0, size);
        return;
    }
    if (auto* i16 = std::get_if<OutputI16>(&state.output))
        (*i16)(std::span(reinterpret_cast<std::int16_t*>(bytes), size / sizeof(std::int16_t)));
    else if (auto* f32 = std::get_if<OutputF32>(&state.output))
        (*f32)(std::span(reinterpret_cast<float*>(bytes), size / sizeof(float)));
}

// Owns the open device and the state its callbacks use. The destructor body closes the device
// before the members are destroyed, so m_state is still alive for the last callback.
class SdlStream final : public AudioStream {
public:
    SdlStream(SDL_AudioDeviceID id, std::unique_ptr<CallbackState> state)
        : m_id(id)
        , m_state(std::move(state))
    {
    }

    ~SdlStream() override
    {
        // Blocks until a running callback has returned; never called from one.
        std::lock_guard lock(sdl_lock());
        SDL_CloseAudioDevice(m_id);
    }

    util::Expected<void, std::string> play() override
    {
        std::lock_guard lock(sdl_lock());
        if (SDL_GetAudioDeviceStatus(m_id) == SDL_AUDIO_STOPPED)
            return util::unexpected(std::string(errors::stream_device_gone));
        // 0 means unpause: SDL opens devices paused, so no callback delivers or asks for samples
        // before this call.
        SDL_PauseAudioDevice(m_id, 0);
        return {};
    }

private:
    SDL_AudioDeviceID m_id;
    std::unique_ptr<CallbackState> m_state;
};

// Takes ownership of the callback state. If the open fails, the state and its callbacks are
// destroyed on return; otherwise the stream keeps them.
StreamResult open_device(Direction direction, StreamConfig const& config, SDL_AudioFormat format,
    std::unique_ptr<CallbackState> state)
{
    SDL_AudioSpec want {};
    want.freq = static_cast<int>(config.rate);
    want.format = format;
    // SDL's channel field is 8 bits wide. Without the clamp 256 would wrap to 0; here it becomes
    // 255, and 0 becomes 1.
    want.channels = static_cast<Uint8>(std::clamp<std::uint16_t>(config.channels, 1, 255));
    want.samples = block_frames;
    want.callback = direction == Direction::Capture ? on_capture : on_playback;
    // Moving the unique_ptr into the stream later leaves the object in place, so this address
    // stays valid.
    want.userdata = state.get();
    SDL_AudioSpec have {};

    std::lock_guard lock(sdl_lock());
    // No changes allowed: SDL converts, so the callbacks see exactly this form.
    SDL_AudioDeviceID const id = SDL_OpenAudioDevice(nullptr, is_capture(direction), &want, &have, 0);
    // Device ids start above 0, so 0 signals failure.
    if (id == 0)
        return util::unexpected(errors::backend_specific(SDL_GetError()));
    // Stored before the stream is returned, so it is in place before anyone can call play(). A
    // callback that saw id 0 would take the device for stopped and report a loss.
    state->id.store(id, std::memory_order_release);
    return std::make_unique<SdlStream>(id, std::move(state));
}

}

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend()
{
    std::lock_guard lock(sdl_lock());
    // Balances only a successful start; SDL counts initialisations of a subsystem, so an extra
    // quit could shut down audio for another user.
    if (m_state == State::Ready)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The caller must hold sdl_lock. The start is tried once per backend: a failure is logged and
// remembered, so later calls return false without trying again.
bool SdlBackend::start_locked()
{
    if (m_state == State::NotStarted) {
        m_state = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? State::Ready : State::Failed;
        if (m_state == State::Failed)
            logging::logger(logging::call_audio).warn("call: no audio: {}", SDL_GetError());
    }
    return m_state == State::Ready;
}

bool SdlBackend::ready()
{
    std::lock_guard lock(sdl_lock());
    return start_locked();
}

// Returns null both when audio could not be started and when SDL counts no devices. Otherwise
// missing details do not fail the lookup: the name may be an error and the spec the fallback.
std::unique_ptr<AudioDevice> SdlBackend::default_device(Direction direction)
{
    std::lock_guard lock(sdl_lock());
    if (!start_locked())
        return nullptr;
    int const capture = is_capture(direction);
    // 0 means none; -1 means SDL cannot tell, so the open is tried.
    int const count = SDL_GetNumAudioDevices(capture);
    if (count == 0)
        return nullptr;

    util::Expected<std::string, std::string> name = util::unexpected(std::string("no name"));
    // Stereo 16-bit, SDL's own default, when the driver reports no spec.
    DeviceConfig spec { 2, 48000, SampleFormat::I16 };
    auto take_spec = [&](SDL_AudioSpec const& got) {
        auto format = from_sdl(got.format);
        // All or nothing: a spec with a zero channel count, zero rate or unknown format leaves the
        // fallback untouched.
        if (got.channels > 0 && got.freq > 0 && format)
            spec = { got.channels, static_cast<std::uint32_t>(got.freq), *format };
    };

    char* default_name = nullptr;
    SDL_AudioSpec got {};
    if (SDL_GetDefaultAudioInfo(&default_name, &got, capture) == 0) {
        if (default_name != nullptr)
            name = std::string(default_name);
        // SDL allocates the name for the caller, so it is freed here after being copied; freeing
        // null does nothing.
        SDL_free(default_name);
        take_spec(got);
    } else if (count > 0) {
        // Without default-device info, the first listed device supplies the name and spec. A count
        // of -1 skips this, as there is no list to index.
        if (char const* first = SDL_GetAudioDeviceName(0, capture))
            name = std::string(first);
        if (SDL_GetAudioDeviceSpec(0, capture, &got) == 0)
            take_spec(got);
    }
    return std::make_unique<SdlDevice>(direction, std::move(name), spec);
}

// The device argument is ignored: open_device passes SDL a null name, which selects the system
// default at the time of opening.
StreamResult SdlBackend::build_input_stream(AudioDevice&, StreamConfig const& config, InputCallback data,
    StreamErrorCallback error)
{
    auto state = std::make_unique<CallbackState>();
    // Must be read before `data` is moved into the state. It fixes the format SDL converts to, so
    // the callback's sample type always matches the buffer.
    SDL_AudioFormat const format = std::holds_alternative<InputF32>(data) ? AUDIO_F32SYS : AUDIO_S16SYS;
    state->input = std::move(data);
    state->error = std::move(error);
    return open_device(Direction::Capture, config, format, std::move(state));
}

StreamResult SdlBackend::build_output_stream(AudioDevice&, StreamConfig const& config, OutputCallback data,
    StreamErrorCallback error)
{
    auto state = std::make_unique<CallbackState>();
    SDL_AudioFormat const format = std::holds_alternative<OutputF32>(data) ? AUDIO_F32SYS : AUDIO_S16SYS;
    state->output = std::move(data);
    state->error = std::move(error);
    return open_device(Direction::Playback, config, format, std::move(state));
}

AudioBackend& default_backend()
{
    // Created on first use and never deleted, so threads or streams that outlast main do not meet
    // a destroyed backend.
    static auto* backend = new SdlBackend();
    return *backend;
}

}

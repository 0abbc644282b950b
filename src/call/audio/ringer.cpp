#include "call/audio/ringer.h"

#include "log/log.h"
#include "util/thread_name.h"

#include <system_error>
#include <thread>

namespace call {

namespace {

// The blip itself lasts 300 ms; the stream stays open a little longer so the
// device plays out its buffer before it closes.
constexpr std::chrono::milliseconds blip_hold { 450 };

}

std::optional<audio::AudioStreams> start_ringer(audio::AudioBackend& backend, audio::RingKind kind)
{
    auto opened = audio::open_streams(backend, std::nullopt, audio::make_ring_source(kind));
    if (!opened) {
        logging::logger(logging::call).warn("call: no ringer: {}", opened.error());
        return std::nullopt;
    }
    return std::move(*opened);
}

std::optional<audio::AudioStreams> start_ringer(audio::RingKind kind)
{
    return start_ringer(audio::default_backend(), kind);
}

struct MessageBlip::State {
    // A constructor of its own: clang 14, which the sanitizer builds use,
    // does not make aggregates from parentheses.
    explicit State(audio::AudioBackend& b)
        : backend(b)
    {
    }
    audio::AudioBackend& backend;
    std::atomic<bool> playing { false };
};

MessageBlip::MessageBlip(audio::AudioBackend& backend)
    : m_state(std::make_shared<State>(backend))
{
}

bool MessageBlip::playing() const { return m_state->playing.load(); }

BlipStart MessageBlip::play(ActiveCall call)
{
    if (call == ActiveCall::Running)
        return BlipStart::CallRunning;
    if (m_state->playing.exchange(true))
        return BlipStart::AlreadyPlaying;
    try {
        std::thread([state = m_state] {
            util::set_thread_name("moravine-blip");
            {
                auto opened = audio::open_streams(state->backend, std::nullopt, audio::make_blip_source());
                if (opened)
                    std::this_thread::sleep_for(blip_hold);
                else
                    logging::logger(logging::call).debug("no sound for a message: {}", opened.error());
            }
            // The streams are closed before the next blip may start.
            state->playing.store(false);
        }).detach();
    } catch (std::system_error const&) {
        // No thread, no sound; nothing to report.
        m_state->playing.store(false);
        return BlipStart::NoThread;
    }
    return BlipStart::Started;
}

BlipStart play_message_blip(ActiveCall call)
{
    // Never destroyed: a blip thread may still finish while the process exits.
    static auto* blip = new MessageBlip(audio::default_backend());
    return blip->play(call);
}

}

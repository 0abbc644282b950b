/*
 * Connects the App's call requests to call control: a start goes to call::start with the stored
 * engine options, signals and active-call questions go to the registry, and sounds go to two
 * replaceable functions. One registry reference, chosen at construction, serves the starts and the
 * lookups, so a registry passed in the options must outlive the object.
 */
#include "call/calls.h"

#include "call/audio/ringer.h"
#include "call/registry.h"

namespace call {

namespace {

// Keeps the ring playing until the App drops it.
class RingerOutput final : public app::ToneOutput {
public:
    explicit RingerOutput(audio::AudioStreams streams)
        : m_streams(std::move(streams))
    {
    }

private:
    audio::AudioStreams m_streams;
};

}

Tones speaker_tones()
{
    Tones tones;
    tones.ringer = [](bool incoming) -> std::unique_ptr<app::ToneOutput> {
        auto streams = start_ringer(incoming ? audio::RingKind::Incoming : audio::RingKind::Ringback);
        if (!streams)
            return nullptr;
        return std::make_unique<RingerOutput>(std::move(*streams));
    };
    tones.blip = [](bool call_running) { play_message_blip(call_running ? ActiveCall::Running : ActiveCall::None); };
    return tones;
}

Calls::Calls(CallsOptions options)
    : m_registry(options.registry ? *options.registry : default_registry())
    , m_repaint(std::move(options.repaint))
    , m_start(std::move(options.start))
    , m_tones(std::move(options.tones))
{
}

std::unique_ptr<app::CallHandle> Calls::start(app::CallStart request)
{
    if (!m_start.engine)
        return nullptr;
    // m_repaint and m_start are passed without a move because the next call needs them again; the
    // request's own parts are given up to this one.
    return call::start(m_registry,
        CallRequest { request.role, std::move(request.ice_servers), m_repaint, std::move(request.call_id),
            std::move(request.signal), request.mic },
        m_start);
}

std::unique_ptr<app::ToneOutput> Calls::start_ringer(bool incoming)
{
    return m_tones.ringer ? m_tones.ringer(incoming) : nullptr;
}

void Calls::play_message_blip()
{
    // The registry is asked only when a blip is set; any call id it reports counts as a running
    // call.
    if (m_tones.blip)
        m_tones.blip(m_registry.active_call_id().has_value());
}

std::optional<std::string> Calls::active_call_id()
{
    return m_registry.active_call_id();
}

void Calls::notify_socket_back()
{
    m_registry.notify_socket_back();
}

void Calls::discard_signals(std::string const& call_id)
{
    m_registry.discard_pending(call_id);
}

}

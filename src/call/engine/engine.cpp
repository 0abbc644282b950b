/*
 * Runs one call from set-up through the loop to teardown on the calling thread. set_up opens
 * audio, builds the peer connection, starts the RTCP and Opus threads and, for a caller, sends the
 * offer; run_loop then works on the same EngineState until the call ends. Captured sound reaches
 * the Opus thread through a channel, which teardown closes to let that thread finish. A failure in
 * set_up or the loop skips the final statistics but not tear_down, which therefore has to cope
 * with a half-built state.
 */
#include "call/engine/engine.h"

#include "call/audio/streams.h"
#include "call/diag.h"
#include "call/engine/state.h"
#include "call/payloads.h"
#include "call/rtc/webrtcbin_stack.h"

#include <random>

namespace engine {

namespace {

using util::unexpected;

// The encoder holds at most a few blocks when the microphone closes.
constexpr auto sender_drain_limit = std::chrono::seconds(1);

rtc::Configuration configuration(std::vector<records::IceServer> const& servers)
{
    rtc::Configuration config;
    for (auto const& server : servers)
        config.ice_servers.push_back({ server.urls, server.username, server.credential });
    return config;
}

// Audio devices, with one more attempt when the first open fails.
util::Expected<void, std::string> open_audio(EngineState& e)
{
    // Callbacks are made anew for each attempt, since they are moved into open_streams.
    auto attempt = [&] {
        auto callbacks = audio::make_callbacks(e.shared);
        return audio::open_streams(*e.ports.audio, std::move(callbacks.capture), std::move(callbacks.playback));
    };
    auto opened = attempt();
    if (!opened) {
        e.diag("audio_error", json::JsonValue::object({ { "error", opened.error() }, { "fallback", false } }));
        opened = attempt();
        if (!opened) {
            e.diag("audio_error", json::JsonValue::object({ { "error", opened.error() }, { "fallback", true } }));
            return unexpected("audio: " + opened.error());
        }
    }
    e.streams = std::move(*opened);
    e.diag("audio_open", e.streams->info());
    return {};
}

util::Expected<void, std::string> set_up(EngineState& e)
{
    auto call_audio = audio::make_call_audio();
    e.shared = call_audio.shared;
    // Before the microphone opens: a mute pressed while the call rang holds
    // from the first sample.
    e.shared->muted.store(e.in.mic == call::MicStart::Muted);
    e.capture_blocks = std::move(call_audio.capture_blocks);
    if (auto opened = open_audio(e); !opened)
        return opened;

    if (auto prepared = e.ports.stack->prepare(); !prepared)
        return unexpected(prepared.error());
    auto pc = e.ports.stack->create_peer_connection(configuration(e.in.ice_servers));
    if (!pc)
        return unexpected(pc.error());
    e.pc = std::move(*pc);

    auto added = e.pc->add_track({ "audio/opus", 48000, 1, "", "audio", "moravine" });
    if (!added)
        return unexpected(added.error());
    e.track = added->track;
    auto started = e.ports.spawn_thread("moravine-rtcp", [sender = added->sender] { drain_rtcp(sender); });
    if (!started)
        return unexpected(started.error());

    // Handlers go in before any local description is set, because setting one starts ICE gathering
    // and early candidates would otherwise go unheard.
    register_handlers(e);

    auto [done_tx, done_rx] = util::make_channel<bool>();
    e.sender_done = std::move(done_rx);
    SenderInputs sender { std::move(*e.capture_blocks), e.in.call_id, e.track, e.shared->audio_stats, e.ports.diag,
        48000, std::move(done_tx) };
    e.capture_blocks.reset();
    // The shared pointer keeps the lambda copyable whatever SenderInputs holds; the thread moves
    // the inputs out, so the lambda may run only once.
    auto opus = e.ports.spawn_thread(
        "moravine-opus", [sender = std::make_shared<SenderInputs>(std::move(sender))]() mutable {
            opus_sender_thread(std::move(*sender));
        });
    if (!opus)
        return unexpected(opus.error());

    e.queued_candidates.clear();
    e.answered = false;
    e.remote_candidate_types.clear();
    e.recovery = {};

    if (e.in.role == call::CallRole::Caller) {
        auto offer = e.pc->create_offer({});
        if (!offer)
            return unexpected(offer.error());
        if (auto set = e.pc->set_local_description(*offer); !set)
            return unexpected(set.error());
        e.signal(call::offer_kind, call::description_payload(call::offer_kind, offer->sdp));
        e.recovery.offer_sent = e.now();
    }

    // Due at once: the loop's first pass can already take a tick, and later ones follow at least a
    // second apart.
    e.next_tick = e.now();
    e.watch = {};
    e.exit_error.reset();
    return {};
}

// The microphone first, so that it is off the moment the call ends; then
// the encoder is let finish what it holds, so that no frame meets a closed
// track; then the peer connection. Every end, orderly or not, goes this way.
void tear_down(EngineState& e)
{
    e.streams.reset();
    if (e.shared) {
        std::lock_guard lock(e.shared->capture_mutex);
        e.shared->capture_tx.close();
    }
    // Gives the Opus thread one second at most to finish; the result is ignored because the
    // connection has to close either way.
    if (e.sender_done)
        (void)e.sender_done->receive_for(sender_drain_limit);
    if (e.pc)
        (void)e.pc->close();
}

}

call::EngineResult run(call::EngineInputs inputs, Ports const& ports)
{
    EngineState e(inputs, ports);
    auto ready = set_up(e);
    if (!ready) {
        tear_down(e);
        return unexpected(ready.error());
    }
    auto ended = run_loop(e);
    if (!ended) {
        tear_down(e);
        return unexpected(ended.error());
    }

    // The orderly end: the last report, then teardown.
    e.diag("stats", e.watch.stats_json(*e.shared, e.remote_candidate_types, audio::StatsReport::Final));
    tear_down(e);
    // A refused connection leaves the loop in the orderly way, so its text comes back only here,
    // after the final report.
    if (e.exit_error)
        return unexpected(*e.exit_error);
    return {};
}

call::EngineEntry make_entry(Ports ports)
{
    // run never suspends, so the whole call occupies the thread that resumes this coroutine. ports
    // is read from the closure, not copied into the coroutine frame, so the entry must outlive the
    // awaitable.
    return [ports = std::move(ports)](call::EngineInputs inputs) -> boost::asio::awaitable<call::EngineResult> {
        co_return run(std::move(inputs), ports);
    };
}

unsigned fast_random_index(unsigned bound)
{
    // One generator per thread needs no lock and is seeded on first use. bound must not be 0; a
    // draw of 7 with bound 3 gives 1.
    thread_local std::minstd_rand generator { std::random_device {}() };
    return static_cast<unsigned>(generator() % bound);
}

call::EngineEntry default_entry()
{
    // Never freed, so the raw pointers in Ports stay valid for detached threads, even while the
    // process exits. Later calls reuse the same two objects.
    static auto* stack = rtc::make_webrtcbin_stack().release();
    static auto* clock = new SystemClock;
    Ports ports;
    ports.stack = stack;
    ports.audio = &audio::default_backend();
    ports.clock = clock;
    ports.random = fast_random_index;
    ports.spawn_thread = app::spawn_detached_thread;
    ports.diag = [](std::string_view call_id, std::string_view event, json::JsonValue data) {
        call::diag(call_id, event, std::move(data));
    };
    return make_entry(std::move(ports));
}

}

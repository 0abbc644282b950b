#pragma once

// The engine's state between set-up and teardown, owned by the run and
// touched only on the call thread; the handlers reach it only through the
// shared parts (the candidate counts, the state queue, the status queue).

#include "call/audio/shared.h"
#include "call/audio/streams.h"
#include "call/audio/watch.h"
#include "call/engine/engine.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct RecoveryState {
    std::optional<Instant> lost_since;
    std::optional<Instant> last_restart;
    std::optional<Instant> offer_sent;
    std::uint32_t restarts { 0 };
    std::uint32_t resends { 0 };
};

struct LocalCandidateTypes {
    std::mutex mutex;
    std::map<std::string, std::uint32_t> counts;
};

// The adapter refused the connection after it came up; the call ends with
// the text.
struct Fault {
    std::string text;
};

using PcEvent = std::variant<rtc::PeerConnectionState, Fault>;

struct EngineState {
    EngineState(call::EngineInputs& inputs, Ports const& ports)
        : in(inputs)
        , ports(ports)
    {
    }

    call::EngineInputs& in;
    Ports const& ports;

    std::shared_ptr<audio::AudioShared> shared;
    std::optional<util::Receiver<audio::CaptureBlock>> capture_blocks;
    std::optional<audio::AudioStreams> streams;
    std::shared_ptr<rtc::PeerConnection> pc;
    std::shared_ptr<rtc::LocalTrack> track;
    std::shared_ptr<LocalCandidateTypes> local_candidate_types;
    util::Receiver<PcEvent> pc_states;
    std::vector<json::JsonValue> queued_candidates;
    audio::CandidateCounts remote_candidate_types;
    RecoveryState recovery;
    bool answered { false };
    Instant next_tick {};
    audio::AudioWatch watch;
    std::optional<std::string> exit_error;
    // Closes when the encoder thread has ended (or never started).
    std::optional<util::Receiver<bool>> sender_done;

    Instant now() const { return ports.clock->now(); }
    void diag(std::string_view event, json::JsonValue data) const { ports.diag(in.call_id, event, std::move(data)); }
    void signal(std::string_view kind, json::JsonValue data) const
    {
        if (in.signal)
            in.signal(std::string(kind), std::move(data));
    }
};

// How a pass of the loop ended.
enum class Next : std::uint8_t {
    Continue,
    Orderly,
};

using StepResult = util::Expected<Next, std::string>;

// Main loop: returns Orderly for Hangup, a closed command queue or a give-up,
// or the error that ended it.
util::Expected<void, std::string> run_loop(EngineState&);

// Tick and recovery timers.
Next tick_step(EngineState&);
void state_step(EngineState&, rtc::PeerConnectionState);
void socket_back_step(EngineState&);

// Offer re-send, ICE restart and remote candidates.
void resend_offer(EngineState&);
void ice_restart(EngineState&);
void add_remote_candidate(rtc::PeerConnection&, json::JsonValue const& candidate);

// Peer-connection handlers, registered in this order.
void register_handlers(EngineState&);

// The type of a candidate line: the token after "typ", or "?".
std::string candidate_type(std::string_view line);

// Remote audio and the Opus sender.
void play_remote_track(std::string call_id, std::shared_ptr<rtc::RemoteTrack> track,
    std::shared_ptr<audio::AudioShared> shared, Diag diag, int sample_rate = 48000);

struct SenderInputs {
    util::Receiver<audio::CaptureBlock> capture_blocks;
    std::string call_id;
    std::shared_ptr<rtc::LocalTrack> track;
    std::shared_ptr<audio::AudioStats> audio_stats;
    Diag diag;
    // Always 48000 in a call; tests pass a rate libopus refuses.
    int sample_rate { 48000 };
    // Dropped with the inputs as the thread ends; nothing is sent on it.
    util::Sender<bool> done;
};
void opus_sender_thread(SenderInputs inputs);
void drain_rtcp(std::shared_ptr<rtc::RtpSender> sender);

// "{function}: {libopus text}", with codes outside -7..-1 read as -8.
std::string opus_failure(std::string_view function, int code);

}

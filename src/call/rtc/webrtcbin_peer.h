#pragma once

// The webrtcbin peer connection (see webrtcbin_stack.h for what it adds to
// webrtcbin). Internal to the adapter.

#include "call/rtc/gst_support.h"
#include "call/rtc/ice_uri.h"
#include "call/rtc/liveness.h"
#include "call/rtc/peer_connection.h"
#include "call/rtc/webrtcbin_stack.h"
#include "call/rtc/webrtcbin_transport.h"
#include "util/channel.h"

#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace rtc::gst {

// What the GStreamer callbacks, the tracks and the event thread share. It
// outlives the pipeline: the peer connection releases it only after the
// pipeline has stopped and the event thread has ended.
struct Core : std::enable_shared_from_this<Core> {
    WebrtcbinOptions options;
    GstElement* pipeline { nullptr };
    GstElement* webrtc { nullptr };
    GstIceServers servers;

    std::mutex mutex;
    std::condition_variable closed_changed;
    // Set as closing begins, so that the tracks stop at once; `stopped` once
    // the pipeline has reached NULL and none of its threads runs any more.
    bool closed { false };
    bool stopped { false };
    // Promise waits in progress on any thread; closing ends them.
    std::vector<PendingPromise*> waits;
    // Written by the event thread and the engine's calls, under `mutex`.
    std::string remote_sdp;
    std::optional<std::string> dtls_role;
    // Set once the connection is up and the peer checked: frames written
    // before are dropped, as a stack without a transport drops them.
    std::atomic<bool> media_flowing { false };
    GstWebRTCICEGatheringState gathering { GST_WEBRTC_ICE_GATHERING_STATE_NEW };
    Liveness liveness;
    // When the current loss began, as the event thread saw it, and whether
    // the ICE state has been reported failed for it.
    std::optional<std::chrono::steady_clock::time_point> lost_since;
    bool ice_failed { false };
    // The highest sequence number of ours that the peer has reported.
    std::optional<std::uint32_t> peer_highest;
    // The msid of every description (the local track's).
    std::string stream_id;
    std::string track_id;
    // Once the agent has restarted, its credentials (not webrtcbin's
    // remembered ones) go into every description; a restart that the
    // peer's offer asked for is answered with these.
    bool restarted { false };
    std::optional<IceRestart> answer_restart;
    // Set once, on the event thread, when the RTP session exists.
    RtcpWatch rtcp;

    std::function<void(std::optional<LocalCandidate>)> on_local_candidate;
    std::function<void(IceConnectionState)> on_ice_state;
    std::function<void(PeerConnectionState)> on_pc_state;
    std::function<void(std::shared_ptr<RemoteTrack>)> on_remote_track;
    std::function<void(std::string)> on_fault;

    util::Sender<std::function<void()>> events;

    explicit Core(WebrtcbinOptions const& o)
        : options(o)
        , liveness({ o.silence_limit, o.reports_only_limit, o.unheard_limit })
    {
    }

    bool is_closed()
    {
        std::lock_guard lock(mutex);
        return closed;
    }
    // The reply to an action's promise, at most the promise limit, and none
    // once the peer connection closes.
    util::Expected<Structure, std::string> wait_reply(PendingPromise& promise, std::string_view what);
    // Runs on the event thread, never on a GStreamer thread.
    void post(std::function<void()> work) { events.send(std::move(work)); }

    // Handlers are set by the engine's thread while events may already be
    // running on the event thread: both sides go through the lock.
    template<typename... Args, typename... Given>
    void call(std::function<void(Args...)> Core::*member, Given&&... args)
    {
        std::function<void(Args...)> handler;
        {
            std::lock_guard lock(mutex);
            handler = this->*member;
        }
        if (handler)
            handler(std::forward<Given>(args)...);
    }
    template<typename F>
    void set(F Core::*member, F handler)
    {
        std::lock_guard lock(mutex);
        this->*member = std::move(handler);
    }
};

class WebrtcbinPeer final : public PeerConnection {
public:
    static Result<std::shared_ptr<WebrtcbinPeer>> create(Configuration const&, WebrtcbinOptions const&);
    ~WebrtcbinPeer() override;

    Result<AddedTrack> add_track(TrackOptions const&) override;
    void on_local_candidate(std::function<void(std::optional<LocalCandidate>)>) override;
    void on_ice_state(std::function<void(IceConnectionState)>) override;
    void on_pc_state(std::function<void(PeerConnectionState)>) override;
    void on_remote_track(std::function<void(std::shared_ptr<RemoteTrack>)>) override;
    void on_fault(std::function<void(std::string)>) override;
    Result<SessionDescription> create_offer(OfferOptions const&) override;
    Result<SessionDescription> create_answer() override;
    Result<void> set_local_description(SessionDescription const&) override;
    Result<void> set_remote_description(SessionDescription const&) override;
    std::optional<SessionDescription> local_description() override;
    SignalingState signaling_state() override;
    Result<void> add_ice_candidate(CandidateInit const&) override;
    Result<StatsReport> get_stats() override;
    Result<void> close() override;

private:
    explicit WebrtcbinPeer(std::shared_ptr<Core>);
    static void run_events(std::shared_ptr<Core>, util::Receiver<std::function<void()>>);
    Result<SessionDescription> create_description(SdpType, OfferOptions const&);
    void restart_if_peer_did(std::string const& offer);

    std::shared_ptr<Core> m_core;
    std::thread m_event_thread;
    std::vector<gulong> m_handlers;
};

// Called on the event thread when the connection state reaches connected.
void check_peer_certificate(Core&);

}

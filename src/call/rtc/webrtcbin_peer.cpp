/*
 * Drives one call's webrtcbin element and turns its signals into the engine's callbacks. The GLib
 * handlers read what they need and post work to a single event thread; between works that thread
 * also attaches the RTCP watch, polls for a lost path and empties the bus. Requests such as offers
 * go the other way, as action signals whose promise the caller waits on. The Core carries the
 * shared state under its mutex and outlives the peer connection for handlers still running. Media
 * is held back until the peer's certificate matches its description, and closing goes through
 * stop_pipeline, whoever starts it.
 */
#include "call/rtc/webrtcbin_peer.h"

#include "call/rtc/candidate_grammar.h"
#include "call/rtc/dtls_fingerprint.h"
#include "call/rtc/sdp_text.h"
#include "call/rtc/webrtcbin_stats.h"
#include "call/rtc/webrtcbin_tracks.h"
#include "log/log.h"
#include "util/thread_name.h"

namespace rtc::gst {

namespace {

auto& log()
{
    return logging::logger(logging::call_engine);
}

IceConnectionState ice_state(GstWebRTCICEConnectionState state)
{
    switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return IceConnectionState::New;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return IceConnectionState::Checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return IceConnectionState::Connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return IceConnectionState::Completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return IceConnectionState::Failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return IceConnectionState::Disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return IceConnectionState::Closed;
    }
    // Reached for a value outside the cases above, for example one that a newer library adds.
    return IceConnectionState::Unspecified;
}

PeerConnectionState pc_state(GstWebRTCPeerConnectionState state)
{
    switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return PeerConnectionState::New;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return PeerConnectionState::Connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return PeerConnectionState::Connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return PeerConnectionState::Disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return PeerConnectionState::Failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return PeerConnectionState::Closed;
    }
    return PeerConnectionState::Unspecified;
}

// Every GLib handler and pad probe holds a reference to the Core of its own,
// which GLib lets go only once the handler is disconnected (or the pad gone)
// and no emission of it runs any more: disconnecting does not wait for an
// emission that is running on webrtcbin's peer-connection thread or a
// streaming thread, and such an emission still finds its Core alive,
// whichever thread released the peer connection and whenever.
gpointer core_reference(Core& core)
{
    // The Core must already be owned by a shared_ptr, or shared_from_this throws. The copy lives
    // on the heap because GLib carries a plain pointer; release_core_reference deletes it.
    return new std::shared_ptr<Core>(core.shared_from_this());
}

void release_core_reference(gpointer data)
{
    delete static_cast<std::shared_ptr<Core>*>(data);
}

// A handler holds a reference of its own while it runs: its release orders
// the handler's last use of the Core before the Core's end in a way the
// thread checker sees, which GLib's own count of the handler is not.
std::shared_ptr<Core> core_of(gpointer data)
{
    return *static_cast<std::shared_ptr<Core>*>(data);
}

// GLib runs the release function when the closure goes, not when the handler returns. The id
// returned is what the destructor needs to disconnect the handler.
gulong connect_to_core(GstElement* element, char const* signal, GCallback callback, Core& core)
{
    return g_signal_connect_data(element, signal, callback, core_reference(core),
        [](gpointer data, GClosure*) { release_core_reference(data); }, GConnectFlags {});
}

// Returns once the pipeline is in NULL, whichever thread began the stop.
// webrtcbin 1.22 emits its state notifications and "on-ice-candidate" from
// tasks on its own peer-connection thread, "pad-added" and the pad probe run
// on streaming threads; the change to NULL stops the streaming threads and
// joins the peer-connection thread before it returns, so after it no
// handler starts again (and one that is still running has its own Core).
void stop_pipeline(Core& core)
{
    {
        std::unique_lock lock(core.mutex);
        // The first caller does the stopping; a later one waits for `stopped`, because `closed`
        // alone does not mean that the pipeline's threads have ended.
        if (core.closed) {
            core.closed_changed.wait(lock, [&] { return core.stopped; });
            return;
        }
        core.closed = true;
        // A thread waiting on a promise (statistics for a handler, say) is
        // released now, not at its limit.
        for (auto* waiting : core.waits)
            waiting->abandon();
    }
    core.closed_changed.notify_all();
    // The mutex must be free here: the handlers and the pad probe take it, and this call waits for
    // their threads, so holding it could block both sides for good.
    gst_element_set_state(core.pipeline, GST_STATE_NULL);
    {
        std::lock_guard lock(core.mutex);
        core.stopped = true;
    }
    core.closed_changed.notify_all();
}

void on_ice_candidate(GstElement*, guint mline, gchar* text, gpointer data)
{
    auto held = core_of(data);
    auto& core = *held;
    LocalCandidate candidate;
    std::string line = text ? text : "";
    // A line that cannot be parsed is still passed on, with the type Unspecified and no init, so
    // the engine learns of it. The candidate is placed by its m-line index; the mid stays unset.
    if (auto parsed = parse_candidate_line(line)) {
        candidate.type = candidate_type_from_token(parsed->type);
        candidate.init = CandidateInit { line, std::nullopt, static_cast<std::uint16_t>(mline), std::nullopt };
    }
    // The work refers to the Core without owning it. It runs on the event thread, and run_events
    // holds the Core for as long as it runs.
    core.post([&core, candidate = std::move(candidate)] { core.call(&Core::on_local_candidate, candidate); });
}

void on_gathering_state(GObject* webrtc, GParamSpec*, gpointer data)
{
    auto held = core_of(data);
    auto& core = *held;
    GstWebRTCICEGatheringState state {};
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    bool completed = false;
    {
        std::lock_guard lock(core.mutex);
        // Only the step into COMPLETE counts, so a repeated notification gives no second end mark.
        // If gathering starts again and completes again, there is another one.
        completed = state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE && core.gathering != state;
        core.gathering = state;
    }
    if (completed) {
        // A candidate of none tells the engine that gathering has ended.
        core.post([&core] { core.call(&Core::on_local_candidate, std::optional<LocalCandidate> {}); });
    }
}

void on_ice_connection_state(GObject* webrtc, GParamSpec*, gpointer data)
{
    auto held = core_of(data);
    auto& core = *held;
    GstWebRTCICEConnectionState state {};
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    core.post([&core, mapped = ice_state(state)] { core.call(&Core::on_ice_state, mapped); });
}

void on_connection_state(GObject* webrtc, GParamSpec*, gpointer data)
{
    auto held = core_of(data);
    auto& core = *held;
    GstWebRTCPeerConnectionState state {};
    g_object_get(webrtc, "connection-state", &state, nullptr);
    auto mapped = pc_state(state);
    core.post([&core, mapped] {
        // Connected is not passed on from here: check_peer_certificate reports it after a match,
        // and a mismatch ends the connection instead. This runs as posted work because the check
        // emits signals and may stop the pipeline, which joins the thread that this notification
        // came from.
        if (mapped == PeerConnectionState::Connected) {
            check_peer_certificate(core);
            return;
        }
        core.call(&Core::on_pc_state, mapped);
    });
}

GstPadProbeReturn on_inbound_packet(GstPad*, GstPadProbeInfo*, gpointer data)
{
    auto held = core_of(data);
    auto& core = *held;
    // Nothing of the peer is played before its certificate has matched its
    // fingerprint, as nothing of ours is sent before.
    if (!core.media_flowing)
        return GST_PAD_PROBE_DROP;
    // Packets dropped above do not reach this point, so they do not count as a sign of life.
    std::lock_guard lock(core.mutex);
    core.liveness.on_media(std::chrono::steady_clock::now());
    return GST_PAD_PROBE_OK;
}

// `data` is the Core the watch holds.
void on_inbound_rtcp(void* data, std::optional<std::uint32_t> highest)
{
    auto& core = *static_cast<Core*>(data);
    std::lock_guard lock(core.mutex);
    core.liveness.on_report(std::chrono::steady_clock::now());
    // Only a rise shows that the peer still receives us. With 500 stored, another report of 500
    // counts as a report but leaves the unheard timer running, while 501 resets it.
    if (highest && (!core.peer_highest || *highest > *core.peer_highest)) {
        core.peer_highest = highest;
        core.liveness.on_heard();
    }
}

void on_pad_added(GstElement*, GstPad* pad, gpointer data)
{
    auto held = core_of(data);
    auto& core = *held;
    // The signal also comes for the sink pads that take our own audio; the peer's media leaves
    // through source pads.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    auto track = make_remote_track(core, pad);
    if (!track) {
        log().warn("call: remote track could not be read");
        return;
    }
    // The probe is in place before the engine hears of the track. Its Core reference is released
    // together with the probe.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, on_inbound_packet, core_reference(core), release_core_reference);
    core.post([&core, track] { core.call(&Core::on_remote_track, track); });
}

// Messages stay queued on the bus until somebody pops them, so this runs on each pass of the event
// loop while the connection is open. gst_bus_pop does not wait, and each message popped is ours to
// release. Errors are logged here and do not end the call.
void drain_bus(Core& core)
{
    GstBus* bus = gst_element_get_bus(core.pipeline);
    while (GstMessage* message = gst_bus_pop(bus)) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
            GError* error = nullptr;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
                gst_message_parse_error(message, &error, nullptr);
            else
                gst_message_parse_warning(message, &error, nullptr);
            if (error) {
                log().warn("call: stack: {}", redact_log_line(error->message ? error->message : ""));
                g_error_free(error);
            }
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

// A loss that lasts fails the ICE state once, as a browser's checks would;
// the connection itself stays disconnected until packets return.
void report_ice_failure(Core& core)
{
    bool failed = false;
    {
        std::lock_guard lock(core.mutex);
        auto now = std::chrono::steady_clock::now();
        // While the path works both marks are cleared, so the next loss is timed from its own
        // start and can fail once more.
        if (!core.liveness.lost()) {
            core.lost_since.reset();
            core.ice_failed = false;
        } else if (!core.lost_since) {
            core.lost_since = now;
        } else if (!core.ice_failed && now - *core.lost_since >= core.options.ice_failed_after) {
            core.ice_failed = failed = true;
        }
    }
    // Called after the mutex is released, since a handler may call back into the peer connection,
    // which locks it again.
    if (failed)
        core.call(&Core::on_ice_state, IceConnectionState::Failed);
}

// Looks the property up first, because g_object_get on an unknown name logs a GLib warning. The
// result belongs to the caller: an object is released with g_object_unref, a text with g_free.
template<typename T>
T* object_property(gpointer object, char const* name)
{
    if (!object || !g_object_class_find_property(G_OBJECT_GET_CLASS(object), name))
        return nullptr;
    T* value = nullptr;
    g_object_get(object, name, &value, nullptr);
    return value;
}

// Walks from the first transceiver through its sender to the DTLS transport and reads the
// certificate there. Under max-bundle the sections share that transport, so index 0 is enough. The
// result is empty when a link of this chain is missing, for example before there is a transceiver.
std::string peer_certificate(Core& core)
{
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_signal_emit_by_name(core.webrtc, "get-transceiver", 0, &transceiver);
    if (!transceiver)
        return {};
    std::string pem;
    if (auto* sender = object_property<GObject>(transceiver, "sender")) {
        if (auto* transport = object_property<GObject>(sender, "transport")) {
            if (auto* text = object_property<gchar>(transport, "remote-certificate")) {
                pem = text;
                g_free(text);
            }
            g_object_unref(transport);
        }
        g_object_unref(sender);
    }
    gst_object_unref(transceiver);
    return pem;
}

}

void check_peer_certificate(Core& core)
{
    std::string remote;
    {
        std::lock_guard lock(core.mutex);
        // Copied so that the mutex is not held during the signal emission and the parsing below.
        remote = core.remote_sdp;
    }
    auto why = fingerprint_mismatch(peer_certificate(core), fingerprint_of(remote, 0));
    if (!why.empty()) {
        log().warn("call: connection refused: {}", why);
        core.call(&Core::on_fault, "dtls: " + why);
        // This is the event thread. Once the Core is closed, run_events skips the work still
        // queued.
        stop_pipeline(core);
        return;
    }
    {
        std::lock_guard lock(core.mutex);
        // The silence limits start with the verified connection. Arming comes before the gate
        // opens, so packets let through find the check already running.
        core.liveness.arm(std::chrono::steady_clock::now());
    }
    core.media_flowing = true;
    core.call(&Core::on_pc_state, PeerConnectionState::Connected);
}

// Registers the promise so that stop_pipeline can end the wait early. The closed test and the
// registration share one lock: either stop_pipeline finds the promise in `waits`, or this method
// sees `closed` and abandons it itself. The wait runs unlocked, because handlers need the mutex in
// the meantime.
util::Expected<Structure, std::string> Core::wait_reply(PendingPromise& promise, std::string_view what)
{
    {
        std::lock_guard lock(mutex);
        if (closed)
            promise.abandon();
        else
            waits.push_back(&promise);
    }
    auto reply = promise.wait(options.promise_limit, what);
    std::lock_guard lock(mutex);
    // The promise lives on the caller's stack, so it must leave the list before this returns. When
    // it was never registered, nothing is erased.
    std::erase(waits, &promise);
    return reply;
}

Result<std::shared_ptr<WebrtcbinPeer>> WebrtcbinPeer::create(Configuration const& config, WebrtcbinOptions const& options)
{
    ensure_initialised();
    auto core = std::make_shared<Core>(options);
    core->pipeline = gst_pipeline_new(nullptr);
    core->webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!core->pipeline || !core->webrtc) {
        if (core->pipeline)
            gst_object_unref(core->pipeline);
        if (core->webrtc)
            gst_object_unref(core->webrtc);
        return util::unexpected(std::string("webrtcbin could not be created"));
    }
    // From here on the pipeline owns webrtcbin, which is why the destructor releases the pipeline
    // alone.
    gst_bin_add(GST_BIN(core->pipeline), core->webrtc);
    g_object_set(core->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency",
        options.jitter_latency_ms, nullptr);
    std::vector<IceServerConfig> servers = config.ice_servers;
    core->servers = gst_ice_servers(servers);
    for (auto const& line : core->servers.skipped)
        log().info("call: ICE server not used: {}", line);
    if (core->servers.stun_server)
        g_object_set(core->webrtc, "stun-server", core->servers.stun_server->c_str(), nullptr);
    // A refused server does not fail the creation. The log names it by its position, counted from
    // 1, because a TURN URI can carry the user name and password.
    for (std::size_t i = 0; i < core->servers.turn_servers.size(); ++i) {
        gboolean added = FALSE;
        g_signal_emit_by_name(core->webrtc, "add-turn-server", core->servers.turn_servers[i].c_str(), &added);
        if (!added)
            log().warn("call: TURN server {} was refused", i + 1);
    }
    return std::shared_ptr<WebrtcbinPeer>(new WebrtcbinPeer(std::move(core)));
}

WebrtcbinPeer::WebrtcbinPeer(std::shared_ptr<Core> core)
    : m_core(std::move(core))
{
    auto* webrtc = m_core->webrtc;
    auto& held = *m_core;
    m_handlers.push_back(connect_to_core(webrtc, "on-ice-candidate", G_CALLBACK(on_ice_candidate), held));
    m_handlers.push_back(connect_to_core(webrtc, "notify::ice-gathering-state", G_CALLBACK(on_gathering_state), held));
    m_handlers.push_back(
        connect_to_core(webrtc, "notify::ice-connection-state", G_CALLBACK(on_ice_connection_state), held));
    m_handlers.push_back(connect_to_core(webrtc, "notify::connection-state", G_CALLBACK(on_connection_state), held));
    m_handlers.push_back(connect_to_core(webrtc, "pad-added", G_CALLBACK(on_pad_added), held));
    auto [tx, rx] = util::make_channel<std::function<void()>>();
    m_core->events = std::move(tx);
    // The channel and its thread must exist before the pipeline goes to PLAYING below, as handlers
    // may post as soon as webrtcbin starts. The thread captures the Core and not `this`.
    m_event_thread = std::thread([core = m_core, rx = std::move(rx)]() mutable { run_events(core, std::move(rx)); });
    gst_element_set_state(m_core->pipeline, GST_STATE_PLAYING);
}

WebrtcbinPeer::~WebrtcbinPeer()
{
    (void)close();
    // The handlers go while webrtcbin still exists, after close() has stopped the pipeline.
    // Disconnecting gives back the Core references that they hold.
    for (auto id : m_handlers)
        g_signal_handler_disconnect(m_core->webrtc, id);
    unwatch_rtcp(m_core->rtcp);
    gst_object_unref(m_core->pipeline);
}

// The event thread holds the Core, never the peer connection, so the peer
// connection may be released on it.
void WebrtcbinPeer::run_events(std::shared_ptr<Core> core, util::Receiver<std::function<void()>> rx)
{
    util::set_thread_name("moravine-rtc");
    for (;;) {
        // A pass begins with a work item or after 200 ms without one, so the checks below keep
        // running when nothing is posted.
        auto work = rx.receive_for(std::chrono::milliseconds(200));
        if (work) {
            // Work left over at close is taken out and dropped without being run, until the closed
            // channel is finished.
            if (!core->is_closed())
                (*work)();
            // The work's captures go with it, here, not with the next one.
            work.reset();
        } else if (rx.is_finished()) {
            return;
        }
        // The work just run may have released the peer connection and the pipeline with it, so
        // nothing below may touch them once the Core is closed.
        if (core->is_closed())
            continue;
        // Tried again on each pass until a session is there to watch.
        if (!core->rtcp.session)
            watch_rtcp(core->webrtc, core->options.rtcp_interval, on_inbound_rtcp, core, core->rtcp);
        std::optional<Liveness::Change> change;
        {
            std::lock_guard lock(core->mutex);
            // Only the poll is done under the mutex; the handlers below may ask for statistics,
            // which locks it again.
            change = core->liveness.poll(std::chrono::steady_clock::now());
        }
        // webrtcbin raises neither state itself.
        if (change == Liveness::Change::Lost) {
            core->call(&Core::on_ice_state, IceConnectionState::Disconnected);
            core->call(&Core::on_pc_state, PeerConnectionState::Disconnected);
        }
        if (change == Liveness::Change::Back) {
            // No new certificate check is needed here: Liveness reports nothing until it is armed,
            // and that happens after a match.
            core->call(&Core::on_ice_state, IceConnectionState::Connected);
            core->call(&Core::on_pc_state, PeerConnectionState::Connected);
        }
        report_ice_failure(*core);
        drain_bus(*core);
    }
}

Result<AddedTrack> WebrtcbinPeer::add_track(TrackOptions const& options)
{
    return add_audio_track(*m_core, m_core, options);
}

// This handler and the four below are stored in the Core, since the event thread knows nothing of
// the peer connection. close() takes them out again.
void WebrtcbinPeer::on_local_candidate(std::function<void(std::optional<LocalCandidate>)> f)
{
    m_core->set(&Core::on_local_candidate, std::move(f));
}
void WebrtcbinPeer::on_ice_state(std::function<void(IceConnectionState)> f)
{
    m_core->set(&Core::on_ice_state, std::move(f));
}
void WebrtcbinPeer::on_pc_state(std::function<void(PeerConnectionState)> f)
{
    m_core->set(&Core::on_pc_state, std::move(f));
}
void WebrtcbinPeer::on_remote_track(std::function<void(std::shared_ptr<RemoteTrack>)> f)
{
    m_core->set(&Core::on_remote_track, std::move(f));
}
void WebrtcbinPeer::on_fault(std::function<void(std::string)> f) { m_core->set(&Core::on_fault, std::move(f)); }

// Asks webrtcbin for the description and then corrects its text in steps: ICE credentials, stream
// id and, for an answer, rejected sections and the DTLS role. The result is not applied; the
// caller passes it to set_local_description.
Result<SessionDescription> WebrtcbinPeer::create_description(SdpType type, OfferOptions const& options)
{
    // webrtcbin 1.22 ignores an ICE restart request and offers its old
    // credentials again: the agent restarts here, and the offer carries its
    // new credentials and our candidates.
    std::optional<IceRestart> restart;
    if (type == SdpType::Offer && options.ice_restart) {
        auto made = restart_ice(m_core->webrtc);
        if (!made)
            return util::unexpected(made.error());
        restart = std::move(*made);
    } else if (type == SdpType::Answer) {
        std::lock_guard lock(m_core->mutex);
        // An answer takes over the restart that set_remote_description prepared for the peer's
        // offer. Taking it out makes it serve one answer only.
        restart = std::exchange(m_core->answer_restart, std::nullopt);
    }
    char const* action = type == SdpType::Offer ? "create-offer" : "create-answer";
    PendingPromise promise;
    g_signal_emit_by_name(m_core->webrtc, action, nullptr, promise.get());
    auto reply = m_core->wait_reply(promise, action);
    if (!reply)
        return util::unexpected(reply.error());
    GstWebRTCSessionDescription* made = nullptr;
    gst_structure_get(reply->get(), type == SdpType::Offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
        &made, nullptr);
    if (!made)
        return util::unexpected(std::string(action) + ": no description");
    SessionDescription out { type, sdp_text(made) };
    gst_webrtc_session_description_free(made);
    if (restart) {
        out.sdp = with_ice_credentials(out.sdp, restart->credentials, restart->candidates);
        std::lock_guard lock(m_core->mutex);
        m_core->restarted = true;
    } else if (m_core->restarted) {
        // After one restart webrtcbin's own text stays outdated, so later descriptions get the
        // agent's current credentials. The empty list removes the candidate lines of the first
        // section and adds none.
        if (auto current = local_credentials(m_core->webrtc))
            out.sdp = with_ice_credentials(out.sdp, *current, {});
    }
    {
        std::lock_guard lock(m_core->mutex);
        if (!m_core->stream_id.empty())
            out.sdp = with_stream_id(out.sdp, m_core->stream_id, m_core->track_id);
    }
    if (type == SdpType::Answer) {
        // Our side carries one audio stream, so further sections of the peer's offer are declined
        // in the answer.
        out.sdp = reject_extra_media(out.sdp);
        std::lock_guard lock(m_core->mutex);
        // webrtcbin flips its role in answers to later offers; peers refuse that.
        if (m_core->dtls_role)
            out.sdp = with_setup_role(out.sdp, *m_core->dtls_role);
    }
    return out;
}

Result<SessionDescription> WebrtcbinPeer::create_offer(OfferOptions const& options)
{
    return create_description(SdpType::Offer, options);
}

Result<SessionDescription> WebrtcbinPeer::create_answer()
{
    return create_description(SdpType::Answer, {});
}

Result<void> WebrtcbinPeer::set_local_description(SessionDescription const& description)
{
    auto gst = to_gst(description);
    if (!gst)
        return util::unexpected(gst.error());
    PendingPromise promise;
    g_signal_emit_by_name(m_core->webrtc, "set-local-description", gst->get(), promise.get());
    auto reply = m_core->wait_reply(promise, "set-local-description");
    if (!reply)
        return util::unexpected(reply.error());
    if (description.type == SdpType::Answer) {
        std::lock_guard lock(m_core->mutex);
        // The first answer settles the role, and later ones are rewritten to it. Values other than
        // active and passive leave it open, such as "actpass", which offers a choice without
        // making one.
        if (!m_core->dtls_role) {
            auto role = setup_role(description.sdp);
            if (role == "active" || role == "passive")
                m_core->dtls_role = role;
        }
    }
    return {};
}

Result<void> WebrtcbinPeer::set_remote_description(SessionDescription const& description)
{
    auto gst = to_gst(description);
    if (!gst)
        return util::unexpected(gst.error());
    // This must come before the new description is stored, as it compares the offer with the
    // previous `remote_sdp`.
    if (description.type == SdpType::Offer)
        restart_if_peer_did(description.sdp);
    PendingPromise promise;
    g_signal_emit_by_name(m_core->webrtc, "set-remote-description", gst->get(), promise.get());
    auto reply = m_core->wait_reply(promise, "set-remote-description");
    if (!reply)
        return util::unexpected(reply.error());
    std::lock_guard lock(m_core->mutex);
    // Stored only after webrtcbin has accepted the description, so a refused one changes neither
    // the certificate check nor the lookup of candidates.
    m_core->remote_sdp = description.sdp;
    if (description.type == SdpType::Answer && !m_core->dtls_role) {
        auto role = setup_role(description.sdp);
        // The answer names the peer's role and ours is the opposite: a peer that is active opens
        // the DTLS handshake, so we are passive.
        if (role == "active")
            m_core->dtls_role = "passive";
        else if (role == "passive")
            m_core->dtls_role = "active";
    }
    return {};
}

void WebrtcbinPeer::restart_if_peer_did(std::string const& offer)
{
    std::optional<IceCredentials> before;
    {
        std::lock_guard lock(m_core->mutex);
        before = ice_credentials_of(m_core->remote_sdp, 0);
    }
    auto now = ice_credentials_of(offer, 0);
    // The first offer has no predecessor, so `before` is none and nothing restarts. Equal
    // credentials mean an ordinary renegotiation; a change in either the ufrag or the password
    // counts as a restart.
    if (!before || !now || *before == *now)
        return;
    // The peer restarted: our side restarts too, before webrtcbin takes the
    // peer's new credentials, and the answer carries our new ones.
    auto made = restart_ice(m_core->webrtc);
    // A failed restart is only logged: the offer is still applied, and no restart is left for the
    // answer.
    if (!made) {
        log().warn("call: {}", made.error());
        return;
    }
    std::lock_guard lock(m_core->mutex);
    m_core->answer_restart = std::move(*made);
}

std::optional<SessionDescription> WebrtcbinPeer::local_description()
{
    GstWebRTCSessionDescription* description = nullptr;
    g_object_get(m_core->webrtc, "local-description", &description, nullptr);
    if (!description)
        return std::nullopt;
    // Any type but ANSWER is reported as an offer, as SdpType has no value for provisional answers
    // or rollbacks.
    SessionDescription out { description->type == GST_WEBRTC_SDP_TYPE_ANSWER ? SdpType::Answer : SdpType::Offer,
        sdp_text(description) };
    gst_webrtc_session_description_free(description);
    return out;
}

SignalingState WebrtcbinPeer::signaling_state()
{
    GstWebRTCSignalingState state {};
    g_object_get(m_core->webrtc, "signaling-state", &state, nullptr);
    switch (state) {
    case GST_WEBRTC_SIGNALING_STATE_STABLE: return SignalingState::Stable;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER: return SignalingState::HaveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER: return SignalingState::HaveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_CLOSED: return SignalingState::Closed;
    // Covers the provisional-answer states, for which the interface has no value of its own.
    default: return SignalingState::Other;
    }
}

Result<void> WebrtcbinPeer::add_ice_candidate(CandidateInit const& init)
{
    std::string remote;
    {
        std::lock_guard lock(m_core->mutex);
        remote = m_core->remote_sdp;
    }
    // The m-line can only be found in the peer's description, so a candidate that arrives earlier
    // is an error and is not kept for later.
    if (remote.empty())
        return util::unexpected(std::string("no remote description"));
    std::size_t mline = 0;
    // An empty mid counts as none: our own peers send "" with index 0.
    if (init.sdp_mid && !init.sdp_mid->empty()) {
        // A mid takes precedence over the index; when it is unknown the call fails and does not
        // fall back to the index.
        auto found = mline_of_mid(remote, *init.sdp_mid);
        if (!found)
            return util::unexpected("no m-line with mid " + *init.sdp_mid);
        mline = *found;
    } else if (init.sdp_mline_index) {
        if (*init.sdp_mline_index >= media_count(remote))
            return util::unexpected("no m-line " + std::to_string(*init.sdp_mline_index));
        mline = *init.sdp_mline_index;
    } else if (!init.candidate.empty()) {
        return util::unexpected(std::string("neither sdpMid nor sdpMLineIndex"));
    }
    if (!init.candidate.empty()) {
        // Parsed here to give the caller an error text, as the signal below is emitted without a
        // promise and brings no result back.
        auto parsed = parse_candidate_line(init.candidate);
        if (!parsed)
            return util::unexpected("bad candidate: " + parsed.error());
    }
    // webrtcbin takes a text without the "candidate:" prefix as the end of
    // the candidates.
    g_signal_emit_by_name(m_core->webrtc, "add-ice-candidate", static_cast<guint>(mline), init.candidate.c_str());
    return {};
}

Result<StatsReport> WebrtcbinPeer::get_stats()
{
    PendingPromise promise;
    g_signal_emit_by_name(m_core->webrtc, "get-stats", nullptr, promise.get());
    auto reply = m_core->wait_reply(promise, "get-stats");
    if (!reply)
        return util::unexpected(reply.error());
    return stats_report(reply->get(), m_core->servers.relays);
}

// The pipeline stops first, so no handler posts anew; then the channel closes, which lets
// run_events finish. A second call finds the thread no longer joinable and does nothing more.
Result<void> WebrtcbinPeer::close()
{
    stop_pipeline(*m_core);
    m_core->events.close();
    if (m_event_thread.joinable()) {
        // A thread cannot join itself. When close() is called from a handler the thread is
        // detached, and it ends by itself after that handler has returned, keeping its Core until
        // then.
        if (std::this_thread::get_id() == m_event_thread.get_id())
            m_event_thread.detach();
        else
            m_event_thread.join();
        // No handler runs after close; what they hold (the engine's queues
        // and shared records) is released now.
        std::function<void(std::optional<LocalCandidate>)> local_candidate;
        std::function<void(IceConnectionState)> ice;
        std::function<void(PeerConnectionState)> pc;
        std::function<void(std::shared_ptr<RemoteTrack>)> track;
        std::function<void(std::string)> fault;
        {
            // Swapped out under the mutex but destroyed after it is released, when the locals go
            // out of scope: the captures' destructors may run code that needs the same mutex.
            std::lock_guard lock(m_core->mutex);
            local_candidate.swap(m_core->on_local_candidate);
            ice.swap(m_core->on_ice_state);
            pc.swap(m_core->on_pc_state);
            track.swap(m_core->on_remote_track);
            fault.swap(m_core->on_fault);
        }
    }
    return {};
}

}

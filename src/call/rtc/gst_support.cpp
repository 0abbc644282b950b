/*
 * Connects the adapter to GStreamer: it routes library log lines through a redacting filter, waits
 * for promise replies with a time limit, and converts session descriptions to and from text. A
 * PendingPromise shares a small waiter with the callback inside its GstPromise; the callback, or
 * abandon(), wakes the thread in wait(), which then copies the reply out or interrupts the
 * promise. Results are returned as owning pointers, so they stay valid after the promise is gone.
 */
#include "call/rtc/gst_support.h"

#include "log/log.h"

#include <gst/sdp/sdp.h>

#include <condition_variable>
#include <mutex>

namespace rtc::gst {

namespace {

void log_function(GstDebugCategory* category, GstDebugLevel level, gchar const*, gchar const*, gint, GObject*,
    GstDebugMessage* message, gpointer)
{
    // Higher levels are more verbose, so only errors and warnings pass. They are logged one step
    // lower, errors as warnings and warnings as debug lines.
    if (level > GST_LEVEL_WARNING)
        return;
    char const* text = gst_debug_message_get(message);
    if (!text)
        return;
    auto line = std::string(gst_debug_category_get_name(category)) + ": " + redact_log_line(text);
    auto& log = logging::logger(logging::call_engine);
    if (level == GST_LEVEL_ERROR)
        log.warn("gstreamer {}", line);
    else
        log.debug("gstreamer {}", line);
}

}

std::string redact_log_line(std::string_view line)
{
    // SDP bodies carry ICE credentials and fingerprints: nothing from the
    // first SDP line on is kept.
    for (std::string_view marker : { "v=0", "a=ice-pwd", "a=fingerprint", "o=-" }) {
        // Each marker is searched in what the earlier cuts left, so the line ends before whichever
        // marker comes first, regardless of their order in the list.
        auto at = line.find(marker);
        if (at != std::string_view::npos)
            line = line.substr(0, at);
    }
    std::string out;
    std::size_t at = 0;
    while (at < line.size()) {
        auto scheme_end = line.find("://", at);
        if (scheme_end == std::string_view::npos) {
            out += line.substr(at);
            break;
        }
        out += line.substr(at, scheme_end + 3 - at);
        auto authority_start = scheme_end + 3;
        auto authority_end = line.find_first_of("/ \t\"'?#", authority_start);
        auto authority = line.substr(authority_start,
            authority_end == std::string_view::npos ? std::string_view::npos : authority_end - authority_start);
        // The last '@' is taken, so a password that itself contains '@' is replaced whole.
        auto userinfo_end = authority.rfind('@');
        if (userinfo_end != std::string_view::npos) {
            out += "***@";
            authority.remove_prefix(userinfo_end + 1);
        }
        out += authority;
        at = authority_end == std::string_view::npos ? line.size() : authority_end;
    }
    return out;
}

void ensure_initialised()
{
    static std::once_flag once;
    // Concurrent first callers block until one of them has finished, so none goes on with
    // GStreamer half set up.
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        // GStreamer's own output would print TURN URIs with their passwords
        // and whole SDPs at debug levels.
        gst_debug_remove_log_function(gst_debug_log_default);
        gst_debug_add_log_function(log_function, nullptr, nullptr);
    });
}

// State shared by the waiting thread and the promise's callback; both flags are guarded by the
// mutex and are never cleared.
struct PendingPromise::Waiter {
    std::mutex mutex;
    std::condition_variable done;
    bool changed { false };
    bool abandoned { false };
};

PendingPromise::PendingPromise()
    : m_waiter(std::make_shared<Waiter>())
{
    // The promise owns this heap copy of the shared pointer and deletes it through the notify
    // function below. The waiter thus stays alive if the stack still holds the promise after this
    // object is destroyed.
    auto* holder = new std::shared_ptr<Waiter>(m_waiter);
    m_promise = gst_promise_new_with_change_func(
        [](GstPromise*, gpointer data) {
            auto& waiter = **static_cast<std::shared_ptr<Waiter>*>(data);
            // Notified under the lock: the waiting thread may free the
            // waiter once the promise goes, and GStreamer's own reference
            // count, which orders that, is not visible to a thread checker.
            std::lock_guard lock(waiter.mutex);
            waiter.changed = true;
            waiter.done.notify_all();
        },
        holder, [](gpointer data) { delete static_cast<std::shared_ptr<Waiter>*>(data); });
}

PendingPromise::~PendingPromise()
{
    // Drops only this object's reference; the stack may hold its own.
    gst_promise_unref(m_promise);
}

// Decides by `changed`, so a reply that has arrived wins even if abandon() was called as well. An
// abandon() made before the wait ends it at once, since the predicate is tested before sleeping.
util::Expected<Structure, std::string> PendingPromise::wait(std::chrono::milliseconds limit, std::string_view what)
{
    {
        std::unique_lock lock(m_waiter->mutex);
        bool answered
            = m_waiter->done.wait_for(lock, limit, [&] { return m_waiter->changed || m_waiter->abandoned; });
        if (!m_waiter->changed) {
            bool abandoned = m_waiter->abandoned;
            // Interrupting runs the change callback on this thread, and that callback locks the
            // same mutex; keeping the lock here would deadlock. A reply that lands in between is
            // discarded.
            lock.unlock();
            gst_promise_interrupt(m_promise);
            if (answered && abandoned)
                return util::unexpected(std::string(what) + ": the peer connection closed");
            return util::unexpected(std::string(what) + ": no answer from the stack in time");
        }
    }
    // Returns without blocking, as the promise has already left the pending state. It can still
    // have been interrupted or expired instead of answered.
    auto result = gst_promise_wait(m_promise);
    if (result != GST_PROMISE_RESULT_REPLIED)
        return util::unexpected(std::string(what) + ": interrupted");
    GstStructure const* reply = gst_promise_get_reply(m_promise);
    // An answer without a structure counts as success, and the caller gets an empty one instead of
    // null.
    if (!reply)
        return Structure(gst_structure_new_empty("reply"));
    if (gst_structure_has_field(reply, "error")) {
        GError* error = nullptr;
        // Hands out a copy of the error, which has to be freed here after its message is taken.
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        std::string text = error && error->message ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        return util::unexpected(std::move(text));
    }
    // The reply belongs to the promise and goes with it, hence the copy.
    return Structure(gst_structure_copy(reply));
}

void PendingPromise::abandon()
{
    {
        std::lock_guard lock(m_waiter->mutex);
        // Set under the lock so that a thread between testing the predicate and going to sleep
        // cannot miss the wake-up.
        m_waiter->abandoned = true;
    }
    m_waiter->done.notify_all();
}

util::Expected<Description, std::string> to_gst(SessionDescription const& description)
{
    GstSDPMessage* message = nullptr;
    if (gst_sdp_message_new_from_text(description.sdp.c_str(), &message) != GST_SDP_OK || !message)
        return util::unexpected(std::string("unreadable SDP"));
    auto type = description.type == SdpType::Offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER;
    // The new description takes ownership of the message, so it is not freed here. Every type
    // other than an offer is passed on as an answer.
    return Description(gst_webrtc_session_description_new(type, message));
}

// A missing description, or one without a message, gives an empty string.
std::string sdp_text(GstWebRTCSessionDescription const* description)
{
    if (!description || !description->sdp)
        return {};
    gchar* text = gst_sdp_message_as_text(description->sdp);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

}

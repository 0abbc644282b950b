#pragma once

// webrtcbin never reports a connection as disconnected or failed, however
// long the peer stays silent. This check decides from what arrives:
//  - Packets from the peer (its RTP, or its RTCP reports) show that the path
//    to us works. A peer whose microphone is gone sends no RTP but still
//    reports; once it has reported without media, the longer limit for
//    report intervals applies, so such a peer is never taken for lost.
//  - The peer's reports on our stream show that it hears us: while we send,
//    the highest sequence number it reports must advance. A path that works
//    only towards us (the peer moved to a new address and drops what we
//    still send to the old one) is a loss too.
// Lost is reported once when either fails, Back once when both hold again.

#include <chrono>
#include <optional>

namespace rtc {

class Liveness {
public:
    using Instant = std::chrono::steady_clock::time_point;
    using Millis = std::chrono::milliseconds;
    enum class Change {
        Lost,
        Back,
    };
    struct Limits {
        // Silence after the peer's last packet while it sends media.
        Millis silence { 2000 };
        // The same for a peer that only reports; above the longest report
        // interval of common stacks (5 s, randomised up to 7.5 s).
        Millis reports_only { 8000 };
        // How long we may send without the peer reporting progress.
        Millis unheard { 15000 };
    };

    explicit Liveness(Limits limits)
        : m_limits(limits)
    {
    }

    // The connection came up: every limit is timed from here.
    void arm(Instant now)
    {
        m_armed = true;
        m_lost = false;
        m_last_media = m_last_report = now;
        m_sent_unheard.reset();
    }
    void disarm() { m_armed = false; }

    // An RTP packet from the peer.
    void on_media(Instant now) { m_last_media = now; }
    // An RTCP packet from the peer.
    void on_report(Instant now) { m_last_report = now; }
    // The peer reported a higher sequence number of our stream.
    void on_heard() { m_sent_unheard.reset(); }
    // We sent a packet.
    void on_sent(Instant now)
    {
        if (!m_sent_unheard)
            m_sent_unheard = now;
    }

    std::optional<Change> poll(Instant now)
    {
        if (!m_armed)
            return std::nullopt;
        bool reaches_us = now - last_packet() < packet_limit();
        if (m_lost && !reaches_us)
            m_lost_inbound = true;
        if (m_lost && reaches_us && m_lost_inbound) {
            // The path came back: what we send gets a fresh window to be
            // reported before it counts against the connection.
            m_lost_inbound = false;
            if (m_sent_unheard)
                m_sent_unheard = now;
        }
        bool heard = !m_sent_unheard || now - *m_sent_unheard < m_limits.unheard;
        bool alive = reaches_us && heard;
        if (!m_lost && !alive) {
            m_lost = true;
            m_lost_inbound = !reaches_us;
            return Change::Lost;
        }
        if (m_lost && alive) {
            m_lost = false;
            return Change::Back;
        }
        return std::nullopt;
    }

    bool lost() const { return m_lost; }

private:
    Instant last_packet() const { return m_last_media > m_last_report ? m_last_media : m_last_report; }
    Millis packet_limit() const
    {
        bool reports_only = m_last_report - m_last_media > m_limits.silence;
        return reports_only ? m_limits.reports_only : m_limits.silence;
    }

    Limits m_limits;
    Instant m_last_media {};
    Instant m_last_report {};
    // The first packet we sent since the peer last reported progress.
    std::optional<Instant> m_sent_unheard;
    bool m_armed { false };
    bool m_lost { false };
    bool m_lost_inbound { false };
};

}

#pragma once

// webrtcbin never reports a connection as disconnected or failed, however
// long the peer stays silent. The peer's sender sends packets all the time
// (encoded silence while muted), so a gap in the inbound packets is a loss:
// this check turns such a gap into "disconnected" and the next packet into
// "connected" again.

#include <chrono>
#include <optional>

namespace rtc {

class Liveness {
public:
    using Instant = std::chrono::steady_clock::time_point;
    enum class Change {
        Lost,
        Back,
    };

    explicit Liveness(std::chrono::milliseconds silence_limit)
        : m_limit(silence_limit)
    {
    }

    // The connection came up: the silence is timed from here until the first
    // packet arrives.
    void arm(Instant now)
    {
        m_armed = true;
        m_lost = false;
        m_last = now;
    }
    void disarm() { m_armed = false; }

    // A packet arrived; Back when it ends a loss.
    std::optional<Change> on_packet(Instant now)
    {
        m_last = now;
        if (m_armed && m_lost) {
            m_lost = false;
            return Change::Back;
        }
        return std::nullopt;
    }

    // Lost once, when the silence has reached the limit.
    std::optional<Change> poll(Instant now)
    {
        if (!m_armed || m_lost || now - m_last < m_limit)
            return std::nullopt;
        m_lost = true;
        return Change::Lost;
    }

    bool lost() const { return m_lost; }

private:
    std::chrono::milliseconds m_limit;
    Instant m_last {};
    bool m_armed { false };
    bool m_lost { false };
};

}

#pragma once

// Presentation times for the encoded frames of the send track. The RTP
// timestamp counts samples, so each frame starts where the previous one
// ended; stamping frames with the time they were handed over instead makes
// the timestamps jitter with the encoder's scheduling, and the peer conceals
// audio to make up for it. The first frame starts at the pipeline's running
// time. When the frames stop for a while (the microphone stalled, or frames
// were dropped before the connection was up), the count would fall behind
// the clock: it starts again from the running time. It never goes back.

#include <chrono>

namespace rtc {

class SampleClock {
public:
    using Nanos = std::chrono::nanoseconds;

    explicit SampleClock(Nanos resync_after = std::chrono::milliseconds(200))
        : m_resync_after(resync_after)
    {
    }

    // The presentation time of a frame of `duration` handed over at the
    // running time `now`.
    Nanos stamp(Nanos now, Nanos duration)
    {
        Nanos at = m_started ? m_next : now;
        if (now - at > m_resync_after)
            at = now;
        m_started = true;
        m_next = at + duration;
        return at;
    }

private:
    Nanos m_resync_after;
    Nanos m_next {};
    bool m_started { false };
};

}

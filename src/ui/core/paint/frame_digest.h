#pragma once

// A frame's paint output reduced to a fingerprint: the tessellated meshes,
// the draw commands (clip rectangles, textures, index ranges), the screen
// and its scale, and the generation of the textures behind the ids. Two
// frames with equal digests put the same pixels on screen, so the window
// shows the second one without uploading, rasterising or swapping.

#include <cstddef>
#include <cstdint>
#include <optional>

struct ImDrawList;

namespace ui {

struct FrameOutput;

struct FrameDigest {
    std::uint64_t hash { 0 };
    // How many bytes went into the hash: equal hashes over different
    // amounts of data are not the same frame.
    std::uint64_t bytes { 0 };

    friend bool operator==(FrameDigest const&, FrameDigest const&) = default;
};

struct DigestTarget {
    // The framebuffer the frame is drawn into, in pixels.
    int width { 0 };
    int height { 0 };
    // Bumped whenever a texture's pixels may have changed under an id that
    // stays the same (a texture freed and its name reused, the font atlas
    // uploaded again).
    std::uint64_t texture_generation { 0 };
};

// One draw list's fingerprint, taken when it is tessellated.
FrameDigest digest_draw_list(ImDrawList const& list);
// The frame's, from its lists' fingerprints and what it is drawn into.
FrameDigest digest_frame(FrameOutput const& frame, DigestTarget target);

// Remembers what the screen holds and tells whether a new frame changes it.
class PresentGate {
public:
    // True when the frame differs from the one on screen.
    bool changes_screen(FrameDigest const& digest) const { return !m_on_screen || *m_on_screen != digest; }
    void presented(FrameDigest const& digest) { m_on_screen = digest; }
    // The screen lost what was on it (exposed, resized, shown again): the
    // next frame is presented whatever it holds.
    void invalidate() { m_on_screen.reset(); }

private:
    std::optional<FrameDigest> m_on_screen;
};

}

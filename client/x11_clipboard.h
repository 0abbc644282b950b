#pragma once

// Pictures on the X11 CLIPBOARD selection. The window shell offers only the
// clipboard's text, so the picture is asked for over a connection of our
// own: the owner's TARGETS, then the best picture target it offers, taken
// whole or in INCR chunks.
//
// Wayland sessions reach this through Xwayland, which hands the Wayland
// clipboard's pictures on to X11 clients; a session without Xwayland (no
// DISPLAY) has no picture here.

#include "util/expected.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace client {

struct ClipboardBytes {
    std::string mime;
    std::string bytes;
};

// None: no X server, no owner, or no picture among the owner's targets.
// An error: a picture is there but could not be taken.
using ClipboardBytesRead = util::Expected<std::optional<ClipboardBytes>, std::string>;

struct X11ClipboardOptions {
    // The most time the owner gets for each answer.
    std::chrono::milliseconds timeout { 1500 };
    // A larger picture is refused rather than held in memory.
    std::size_t max_bytes { 64u * 1024 * 1024 };
};

// The picture target to ask for among the offered ones: "image/png" first,
// then the other formats the picture decoder reads.
std::optional<std::string_view> preferred_picture_target(std::span<std::string const> offered);

ClipboardBytesRead read_x11_clipboard_picture(X11ClipboardOptions const& options = {});

}

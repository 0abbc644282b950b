#pragma once

// The tray icon of this system: a StatusNotifierItem with a dbusmenu
// context menu, served over the session bus by a thread of its own. The
// panel that shows such icons runs a StatusNotifierWatcher; without one
// there is no tray, and the window's close button then ends the program.

#include "desktop/repaint.h"
#include "desktop/tray_action.h"
#include "util/expected.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// 8-bit RGBA, not premultiplied, rows top to bottom.
struct TrayPicture {
    std::int32_t width { 0 };
    std::int32_t height { 0 };
    std::vector<std::uint8_t> rgba;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Once per frame on the UI thread; see poll_tray_actions.
    virtual std::optional<TrayAction> poll_actions() = 0;
};

struct TrayOptions {
    // Named in the item's Id, so that panels can remember its place.
    std::string application_id;
    std::string tooltip { "Moravine" };
    TrayPicture picture;
    // Asked after every action, from the tray's thread.
    RepaintRequest repaint;
};

// Registers the icon with the session's watcher. Fails, with a text for the
// log, when there is no session bus, no watcher, or the watcher refuses.
// Dropping the icon takes it off the panel.
util::Expected<std::unique_ptr<TrayIcon>, std::string> create_tray_icon(TrayOptions options);

// The pixels in the order the item protocol sends them: ARGB, 32 bits per
// pixel, most significant byte first. A picture whose buffer does not match
// its size gives nothing.
std::vector<std::uint8_t> argb_big_endian(TrayPicture const& picture);

}

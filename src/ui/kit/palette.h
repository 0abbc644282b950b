#pragma once

// The colours of the four themes. Every colour the client paints is read
// from the active palette by field at the moment it is painted, so moving
// the selector recolours the whole window on the next frame. Colours are
// premultiplied RGBA bytes.

#include "ui/core/color.h"

#include <cstdint>
#include <span>

namespace ui::theme {

// One soft light of the window backdrop. The centre is a fraction of the
// painted rectangle's size from its top-left corner (outside 0..1 puts it
// beyond the window); the radii are in points.
struct Glow {
    float center_x { 0 };
    float center_y { 0 };
    float radius_x { 0 };
    float radius_y { 0 };
    Color color;
};

struct Palette {
    std::span<Glow const> glows;
    // Start (top-left) of the accent gradient: primary buttons, checked boxes, toggles that are on, the selected segment.
    Color accent_start;
    // End (bottom-right) of the accent gradient.
    Color accent_end;
    // Start of the gradient of the user's own message bubbles.
    Color bubble_own_start;
    // End of that gradient.
    Color bubble_own_end;
    // Window background under the glows; base fill of cards and of the home sheet.
    Color background;
    // Translucent tint of cards and panels; fill of non-interactive widgets.
    Color card;
    // Controls at rest.
    Color control;
    // Hovered controls, menu items and icon buttons; open menus.
    Color control_hover;
    // Solid surface of windows, popups, dialogs and menus.
    Color surface;
    // Raised surface: the status toast, the message action bar.
    Color surface_raised;
    // Default text; strong icons.
    Color text;
    // Secondary text.
    Color text_secondary;
    // Captions, hints, times, icon buttons at rest.
    Color text_muted;
    // Hairline borders and dividers.
    Color border;
    // Borders of hovered and open widgets and of windows.
    Color border_strong;
    // The focused text field and active widgets.
    Color border_focus;
    // Links, accent icons, the unread dot, selection stroke.
    Color accent_text;
    // Solid accent fill.
    Color accent;
    // Soft accent fill.
    Color accent_soft;
    // Faint accent tint: mention pills, reply quotes, highlighted rows.
    Color accent_faint;
    // Focus ring, glow under hovered primary buttons, selection background.
    Color focus_ring;
    // Online presence, success and information.
    Color success;
    // Soft success fill.
    Color success_soft;
    // Danger text and icons, errors, destructive actions.
    Color danger;
    // Hovered destructive buttons, menu items and icon buttons.
    Color danger_soft;
    // Warning text, icons and count badges.
    Color warning;
    // Soft warning fill.
    Color warning_soft;
    // Text fields, unchecked boxes and segmented-tab tracks.
    Color field;
    // Header bars, the composer panel and side pages.
    Color bar;
    // The home dashboard sheet.
    Color sheet;
    // Offline presence dot.
    Color offline;
    // Links and mentions on the user's own bubbles.
    Color bubble_own_link;
    // Mention pill on the user's own bubbles.
    Color bubble_own_mention;
    // Shadows of cards, popups, windows and dialogs.
    Color shadow;
    bool is_dark { true };
};

inline constexpr int palette_count = 4;

// In selector order: 0 midnight, 1 light, 2 graphite, 3 paper.
extern Palette const PALETTES[palette_count];

// The process-wide selector; only the UI thread reads or writes it, so it
// needs neither a lock nor an atomic. Readers mask it with 3.
inline uint8_t ACTIVE_PALETTE = 0;

inline Palette const& active_palette() { return PALETTES[ACTIVE_PALETTE & 3]; }

// The ten opaque colours of initials avatars, in a fixed order.
inline constexpr Color AVATAR_COLOURS[10] = {
    Color::hex(0x7858FBFF), Color::hex(0x00B894FF), Color::hex(0x0984E3FF), Color::hex(0xE17055FF),
    Color::hex(0xE84393FF), Color::hex(0x00CEC9FF), Color::hex(0xF6B93BFF), Color::hex(0xA29BFEFF),
    Color::hex(0xFD79A8FF), Color::hex(0x20BF6BFF),
};

}

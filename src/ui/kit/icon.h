#pragma once

// The client's one line-icon set: 45 small SVG documents embedded in the
// program, drawn as white strokes so that a tint colours them, plus the
// brand mark, which the painter draws from shapes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui::icons {

enum class Icon : uint8_t {
    Menu = 0,
    Back = 1,
    Search = 2,
    Pin = 3,
    Users = 4,
    Send = 5,
    Paperclip = 6,
    X = 7,
    Lock = 8,
    Plus = 9,
    Reply = 10,
    Edit = 11,
    Trash = 12,
    Copy = 13,
    Check = 14,
    File = 15,
    Download = 16,
    More = 17,
    Phone = 18,
    PhoneOff = 19,
    Mic = 20,
    MicOff = 21,
    Speaker = 22,
    Brand = 23,
    Tasks = 24,
    Alert = 25,
    Globe = 26,
    Smile = 27,
    ChevronDown = 28,
    UserPlus = 29,
    Mail = 30,
    Settings = 31,
    Logout = 32,
    User = 33,
    Palette = 34,
    Message = 35,
    Comment = 36,
    Bell = 37,
    Mute = 38,
    Home = 39,
    Activity = 40,
    Image = 41,
    Video = 42,
    Camera = 43,
    Upload = 44,
    Kick = 45,
};

inline constexpr int icon_count = 46;
// What callers that take an optional icon pass for "no icon".
inline constexpr uint8_t no_icon = 255;

// The icon of a stored byte; none for 255 and for bytes beyond the set.
std::optional<Icon> icon_from_byte(uint8_t value);

// The SVG name ("menu", "phone_off", ...); empty for the painter-drawn
// brand mark.
std::string_view svg_name(Icon icon);

// The embedded SVG document; empty for the brand mark.
std::span<unsigned char const> svg_text(Icon icon);

// The texture key of an icon rasterised at `pixels` × `pixels`.
std::string texture_key(Icon icon, int pixels);

// The pixel size an icon is rasterised at for a rectangle of `width` ×
// `height` points: the longer side in pixels, rounded, at least 8.
int raster_size(float width, float height, float pixels_per_point);

}

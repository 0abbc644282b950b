/*
 * Maps an icon to its name, its embedded document, its texture key and its pixel size. The enum
 * value is the index behind the lookups, so the enum, the name table and the embedded documents
 * have to change together. The brand mark holds an empty slot in the names and none in the
 * documents.
 */
#include "ui/kit/icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

namespace embedded {
std::span<unsigned char const> icon_svgs(std::size_t index);
}

namespace ui::icons {

namespace {

// Indexed by the icon's value. The embedded documents follow the same order
// with the brand mark left out (see src/ui/CMakeLists.txt).
constexpr std::array<std::string_view, icon_count> names = {
    "menu", "back", "search", "pin", "users", "send", "paperclip", "x", "lock", "plus",
    "reply", "edit", "trash", "copy", "check", "file", "download", "more", "phone", "phone_off",
    "mic", "mic_off", "speaker", "", "tasks", "alert", "globe", "smile", "chevron_down", "user_plus",
    "mail", "settings", "logout", "user", "palette", "message", "comment", "bell", "mute", "home",
    "activity", "image", "video", "camera", "upload", "kick"
};

}

std::optional<Icon> icon_from_byte(uint8_t value)
{
    if (value >= icon_count)
        return std::nullopt;
    return static_cast<Icon>(value);
}

std::string_view svg_name(Icon icon)
{
    // An Icon can carry a byte outside the set, such as the 255 of no_icon, hence the bounds
    // check.
    auto index = static_cast<size_t>(icon);
    return index < names.size() ? names[index] : std::string_view {};
}

std::span<unsigned char const> svg_text(Icon icon)
{
    auto index = static_cast<size_t>(icon);
    if (icon == Icon::Brand || index >= names.size())
        return {};
    // Icons after the brand mark at 23 move down by one: Speaker stays at 22, while Tasks, 24,
    // reads document 23.
    return embedded::icon_svgs(index < static_cast<size_t>(Icon::Brand) ? index : index - 1);
}

std::string texture_key(Icon icon, int pixels)
{
    return fmt::format("bytes://icon-{}-{}.svg", svg_name(icon), pixels);
}

int raster_size(float width, float height, float pixels_per_point)
{
    float side = std::max(width, height);
    // 15 points at a scale of 1.25 are 18.75 pixels and become 19; 4 points at a scale of 1 are
    // raised to 8.
    return std::max(static_cast<int>(std::lround(side * pixels_per_point)), 8);
}

}

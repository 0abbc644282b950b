#pragma once

// Choosing the active palette from a theme name and writing the palette into
// the UI core's visual settings. "system" is not a palette of its own: it
// follows the operating system's dark or light setting.

#include "ui/core/input.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {
class Context;
}

namespace ui::theme {

enum class Density : uint8_t {
    Wide,
    Narrow,
};

// True exactly for "system", "midnight", "light", "graphite" and "paper",
// compared byte for byte.
bool is_theme_name(std::string_view name);

// The palette selector of a theme name: the four palettes by name, and any
// other name ("system" included) midnight when the system is dark or says
// nothing, light when it is light.
uint8_t palette_index(std::string_view name, std::optional<SystemTheme> system);

// Stores the selector of `name`, rebuilds the visuals and asks for a frame.
void apply_theme(Context& ctx, std::string_view name);

// Writes the active palette into the visuals of both of the context's
// styles and makes the matching one active, so the core can never fall
// back to a style that was not built from a palette.
void apply_visuals(Context& ctx);

// The spacing of the wide and the narrow layout, in both styles; nothing
// else is touched.
void apply_density(Context& ctx, Density density);

}

#pragma once

// The text fields of the auth screens: their ids and the character limits
// that keep over-long input out of the forms.

#include "ui/core/id.h"
#include "ui/core/response.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {
class Ui;

namespace auth_limit {
// An e-mail address or a username.
inline constexpr std::uint32_t login = 254;
inline constexpr std::uint32_t name = 100;
// Room for a leading '@' and surrounding spaces around the longest name.
inline constexpr std::uint32_t username = 64;
inline constexpr std::uint32_t password = 256;
}

enum class Masked : std::uint8_t {
    No,
    Yes,
};

// A 46-high form field with corners of 12 and no icon, carrying `id` as its
// GUI id.
Response auth_field(Ui& ui, std::string_view id, std::string& text, std::string_view hint, Masked masked,
    std::uint32_t char_limit);

}

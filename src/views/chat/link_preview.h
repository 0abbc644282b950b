#pragma once

// The card under a message whose text holds a web link: what the service
// found at that link (an optional picture, the site, the title and a short
// description). A click opens the link from the message in the browser.

#include "app/app.h"
#include "app/timeline.h"
#include "records/records.h"
#include "ui/core/geometry.h"
#include "ui/core/ui.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace chat {

// The link a message previews: its first link run, when it is an http(s)
// address outside the service itself (`base_url` without its trailing
// slashes; an empty one excludes nothing).
std::optional<std::string> preview_link(std::string_view text, std::span<std::string const> mention_names,
    std::string_view own_name, std::string_view base_url);

// Only absolute https pictures are fetched for a card; they go without
// the session's credentials.
bool fetchable_preview_picture(std::optional<std::string> const& image);

inline constexpr float link_card_width_max = 380;

// W = min(column, 380); the picture area is W × round(W / 1.91).
float link_card_width(float column_width);
float link_card_picture_height(float card_width);

// The part of a picture shown when it covers `area` centred: the larger of
// the two ratios, the overflow cut equally on both sides.
ui::Rect cover_uv(ui::Vec2 area, ui::Vec2 picture);

// Draws the card, or nothing while no preview is known.
void link_preview_card(app::App& app, ui::Ui& ui, app::TimelineMessage const& message,
    std::span<std::string const> mention_names, std::string_view own_name, float width);

// The card's widget id for tests: "link-card-{message id}".
std::string link_card_test_id(std::string_view message_id);

}

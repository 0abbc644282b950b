#pragma once

// The inside of the emoji picker popup: the search field, the category
// tabs, the recently used emoji, the catalogue's sections and the search
// hits. The conversation frame places the popup and applies what is picked.

#include "app/app.h"
#include "records/emoji.h"
#include "ui/core/ui.h"
#include "views/chat/composer.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace chat {

struct EmojiGridShape {
    int columns { 8 };
    float cell { 38 };
};

// The picker in a content area of `width` × `height`; returns the emoji
// picked in this frame. Without a catalogue only the built-in emoji show.
std::optional<std::string> emoji_picker(float width, float height, Layout layout,
    records::EmojiData const* data, app::App& app, EmojiGridShape shape, ui::Ui& ui);

// The row of category tabs; a click sets `emoji_scroll_to`.
void emoji_category_tabs(records::EmojiData const& data, app::App& app, ui::Ui& ui);

// The scrolled content for a trimmed, lower-cased query.
void emoji_picker_body(std::string_view query, records::EmojiData const& data, app::App& app, EmojiGridShape shape,
    std::optional<std::string>& picked, std::optional<std::size_t> scroll_target, ui::Ui& ui);

// A grid of cells; only the cells inside the visible part of the region
// are drawn and sense the pointer. Returns the clicked emoji.
std::optional<std::string> emoji_grid(app::App& app, ui::Ui& ui, std::string_view id_salt,
    std::span<std::string_view const> emoji, EmojiGridShape shape);

// A section's caption; its rectangle is what a tab scrolls to.
ui::Rect emoji_section_label(std::string_view text, ui::Ui& ui);
void no_emoji_found_label(ui::Ui& ui);

}

#pragma once

// The parts of one message row: the body stacked in the bubble column and
// the bubble (rich text, large emoji, the deleted placeholder).

#include "app/app.h"
#include "app/timeline.h"
#include "ui/core/geometry.h"
#include "ui/core/ui.h"
#include "ui/rich/run.h"
#include "views/root/app_rect.h"

#include <string>
#include <vector>

namespace chat {

// What every message of a frame is drawn with.
struct MessageContext {
    std::vector<std::string> mention_names;
    std::string own_name;
    bool in_room { false };
    bool narrow { false };
};

enum class GroupPlace : std::uint8_t {
    Starts,
    Continues,
};

struct BubbleResult {
    ui::Rect rect { ui::Rect::nothing() };
    bool clicked { false };
};

BubbleResult message_body(app::App& app, ui::Ui& ui, app::TimelineMessage const& message,
    MessageContext const& context, GroupPlace place, float max_width);

BubbleResult message_text(app::App& app, ui::Ui& ui, app::TimelineMessage const& message,
    MessageContext const& context, GroupPlace place, float max_width);

// The number of emoji when the runs are one to three emoji and white space
// only, else 0.
std::size_t large_emoji_count(rich::Runs const& runs);

ui::CornerRadii bubble_radii(bool mine, GroupPlace place);

// The card of a room message that posts a task list (returns its
// rectangle), and its width: from the title and the list's first five
// items, at most 380 px.
ui::Rect task_list_card(app::App& app, ui::Ui& ui, std::int32_t list_id, std::string_view message_text, float max_width);
float task_card_width(app::App const& app, ui::Context& ctx, std::int32_t list_id, std::string_view message_text,
    float max_width);

using ui::to_app_rect;


}

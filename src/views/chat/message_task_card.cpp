// The card of a room message that posts a task list: sized from its title
// and first items, on an opaque base so that its translucent fill reads the
// same over any backdrop.

#include "views/chat/message_extras.h"
#include "views/chat/message_view.h"

#include "ui/core/frame.h"
#include "ui/kit/palette.h"

#include <algorithm>

namespace chat {

namespace {

using ui::Rect;

float text_width(ui::Context& ctx, std::string_view text, float size, std::uint16_t weight)
{
    return ctx.layout_simple(text, ui::TextFormat { .size = size, .weight = weight })->size().x;
}

}

float task_card_width(app::App const& app, ui::Context& ctx, std::int32_t list_id, std::string_view message_text,
    float max_width)
{
    auto const& lists = app.account.tasks.lists;
    auto it = std::find_if(lists.begin(), lists.end(), [&](auto const& list) { return list.id == list_id; });
    std::string_view title = it != lists.end() ? std::string_view(it->title) : message_text;
    float e = text_width(ctx, title, 14.5f, 700) + 65;
    float f = 0;
    if (it == lists.end()) {
        f = std::max(e, text_width(ctx, "This task list was deleted.", 13, 400));
    } else {
        auto shown = std::min<std::size_t>(5, it->items.size());
        for (std::size_t i = 0; i < shown; ++i)
            e = std::max(e, text_width(ctx, it->items[i].text, 14, 400) + 27);
        f = std::max(e, 200.0f);
    }
    return std::min({ f + 28, max_width, 380.0f });
}

Rect task_list_card(app::App& app, ui::Ui& ui, std::int32_t list_id, std::string_view message_text, float max_width)
{
    auto const& p = ui::theme::active_palette();
    float width = task_card_width(app, ui.ctx(), list_id, message_text, max_width);
    ui.add_space(2);
    // The card hugs the column's side like a bubble: it is drawn in a
    // region of its own width on that side, then allocated.
    Rect const room = ui.available_rect();
    float const left = ui.layout().cross_align == ui::Align::Max ? room.max.x - width : room.min.x;
    ui::Ui side = ui.child(Rect::from_min_size({ left, room.min.y }, { width, std::max(room.height(), 0.0f) }),
        ui::Layout::top_down(ui::Align::Min));
    auto slot = ui.painter().add_slot();
    auto frame = ui::Frame::none()
                     .with_fill(p.control)
                     .with_stroke(ui::Stroke { 1, p.border })
                     .with_rounding(ui::CornerRadii::same(16))
                     .with_inner_margin(ui::Margin { 14, 14, 12, 10 });
    auto response = frame.show(side, [&](ui::Ui& inner) {
        inner.set_width(std::max(1.0f, width - 28));
        inner.with_layout(ui::Layout::top_down(ui::Align::Min),
            [&](ui::Ui& body) { tasks::task_list_card(app, body, list_id, message_text); });
    });
    ui.painter().set_slot(slot, ui::RectShape { .rect = response.rect, .radii = ui::CornerRadii::same(16), .fill = p.background });
    ui.allocate_rect(response.rect, ui::Sense::hover());
    return response.rect;
}

}

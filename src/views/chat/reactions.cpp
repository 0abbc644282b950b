/*
 * Draws a message's reactions as a wrapping row of chips and shows a tooltip of names for the
 * hovered one. Data runs one way: reactions_row turns the message's records into chips,
 * reaction_chips sets the alignment and draws them, and a click goes back to the App as a toggle
 * once the row is finished. The tooltip's size and place come from two functions that take plain
 * numbers and rectangles and need no Ui. Nothing is remembered between frames here.
 */
#include "views/chat/reactions.h"

#include "ui/core/ctx_helpers.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"
#include "ui/rich/rich_paint.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>

namespace chat {

using ui::Rect;
using ui::Sense;
using ui::Vec2;

namespace {

    constexpr float tip_line = 19.575f;

    // The names of a hovered chip on the tooltip layer, above everything.
    void reaction_tip(app::App& app, ui::Context& ctx, Rect chip, ReactionChip const& entry)
    {
        std::vector<std::string> names;
        names.reserve(entry.user_ids.size());
        for (auto const& key : entry.user_ids)
            names.push_back(app.speaker_name(key));
        if (names.empty())
            return;
        auto const& p = ui::theme::active_palette();
        // The width follows the widest full name and the height the number of names, so both must
        // be known before the box is placed and painted.
        Vec2 size = reaction_tip_size(ui::ctx::max_width_13(ctx, names), names.size());
        Rect box = reaction_tip_rect(chip, size, ctx.screen_rect());
        auto painter = ctx.layer_painter({ ui::Order::Tooltip, ui::Id::make("reaction-tip") });
        painter.shadow(box, ui::CornerRadii::same(12), p.shadow.scaled(0.7f), 26, { 0, 8 });
        painter.rect(box, ui::CornerRadii::same(12), p.surface, ui::Stroke { 1, p.border_strong });
        ui::AppPictures pictures(app);
        Rect emoji = Rect::from_min_size({ box.center().x - 11, box.top() + 8 }, { 22, 22 });
        rich::paint_emoji(pictures, painter, emoji, entry.emoji);
        float y = emoji.bottom() + 5;
        for (auto const& name : names) {
            // The tip's width is capped, so a long name is cut to the box less 12 px on either
            // side.
            auto shown = ui::kit::elide(ctx, name, 13.5f, ui::theme::weight::regular, box.width() - 24);
            auto galley = ui::kit::text_galley(ctx, shown, 13.5f, ui::theme::weight::regular, p.text_secondary);
            painter.galley({ box.center().x - galley->size().x / 2, y + (tip_line - galley->size().y) / 2 }, galley);
            y += tip_line;
        }
    }

    // One chip; true when it was clicked.
    bool reaction_chip(app::App& app, ReactionChip const& entry, std::size_t index, std::string const& message_id,
        ui::Ui& ui)
    {
        auto const& p = ui::theme::active_palette();
        auto& ctx = ui.ctx();
        // Only the presence of the account's own key decides the highlight; the count includes the
        // user either way.
        bool mine = std::ranges::find(entry.user_ids, app.account.my_key) != entry.user_ids.end();
        auto count = ui::kit::text_galley(ctx, std::to_string(entry.user_ids.size()), 11.5f,
            ui::theme::weight::semibold, mine ? p.text : p.text_secondary);
        // The 40 px beside the number are 9 before the emoji, 18 for it, 4 between and 9 after.
        // reaction_chips adds up the same 40 and the same text style, so a change here must be
        // made there too.
        auto [rect, response] = ui.allocate_exact_size({ count->size().x + 40, 24 }, Sense::click_only());
        response.test_id(fmt::format("reaction-{}-{}", message_id, index));
        // The space is claimed before this test, so a chip scrolled out of view still keeps its
        // place in the row.
        if (ui.is_rect_visible(rect)) {
            auto& painter = ui.painter();
            if (mine)
                painter.rect(rect, ui::CornerRadii::same(12), p.accent_soft, ui::Stroke { 1, p.border_focus.scaled(0.5f) });
            else
                painter.rect(rect, ui::CornerRadii::same(12), response.hovered ? p.control_hover : p.control,
                    ui::Stroke { 1, p.border });
            ui::AppPictures pictures(app);
            Rect emoji = Rect::from_min_size({ rect.left() + 9, rect.center().y - 9 }, { 18, 18 });
            rich::paint_emoji(pictures, painter, emoji, entry.emoji);
            painter.galley({ emoji.right() + 4, rect.center().y - count->size().y / 2 }, count);
        }
        // A measuring pass only wants sizes, so it must not put a tooltip on the screen.
        if (response.hovered && !ctx.is_measuring()) {
            response.on_hover_cursor(ui::Cursor::PointingHand);
            reaction_tip(app, ctx, rect, entry);
        }
        return response.clicked;
    }

}

std::vector<ReactionChip> reaction_chip_entries(std::span<records::Reaction const> reactions)
{
    // The chips hold copies of the emoji and the ids, so they do not depend on the message's own
    // list while they are drawn.
    std::vector<ReactionChip> chips;
    for (auto const& r : reactions) {
        if (!r.user_ids.empty())
            chips.push_back({ r.emoji, r.user_ids });
    }
    return chips;
}

Vec2 reaction_tip_size(float widest_name, std::size_t names)
{
    // 43 is 8 above the emoji, 22 for it, 5 below it and 8 at the bottom. Two names 100 wide at
    // most give 124 by 82.15; a widest name of 300 stops at 220.
    return { std::clamp(widest_name + 24, 60.0f, 220.0f), 43 + tip_line * float(names) };
}

Rect reaction_tip_rect(Rect chip, Vec2 size, Rect screen)
{
    float x = chip.center().x - size.x / 2;
    // The inner max keeps the upper bound from falling below the lower one on a screen narrower
    // than the tip, which std::clamp does not allow. A tip 100 wide over a chip centred at 20
    // would start at -30 and is moved to 6.
    x = std::clamp(x, screen.left() + 6, std::max(screen.left() + 6, screen.right() - size.x - 6));
    float y = chip.top() - size.y - 8;
    if (y < screen.top() + 6)
        y = chip.bottom() + 8;
    return Rect::from_min_size({ x, y }, size);
}

void reaction_chips(std::span<ReactionChip const> chips, app::App& app, app::TimelineMessage const& message,
    ui::Ui& ui)
{
    // The click is only noted while the row is drawn and is acted on after the loop.
    std::optional<std::size_t> clicked;
    // Under an own message the column aligns right: a row that fits on one
    // line ends at the bubble's right edge.
    float lead = 0;
    if (message.mine) {
        // There is one gap fewer than chips, so the list must not be empty; reactions_row returns
        // before calling with none. Three chips with numbers 7 wide need 8 + 3 * 47 = 149.
        float total = 4.0f * float(chips.size() - 1);
        for (auto const& chip : chips)
            total += ui::kit::text_galley(ui.ctx(), std::to_string(chip.user_ids.size()), 11.5f,
                         ui::theme::weight::semibold, ui::Color::white())->size().x
                + 40;
        // Chips that need more than one line get no lead and start at the left.
        lead = std::max(0.0f, ui.available_width() - total);
    }
    ui.horizontal_wrapped([&](ui::Ui& row) {
        row.set_item_spacing({ 4, 4 });
        if (lead > 4)
            row.add_space(lead - 4);
        for (std::size_t i = 0; i < chips.size(); ++i) {
            if (reaction_chip(app, chips[i], i, message.id, row))
                clicked = i;
        }
    });
    // The chip keeps its count until the service's update arrives.
    if (clicked)
        app.toggle_reaction(message.id, chips[*clicked].emoji);
}

void reactions_row(app::App& app, ui::Ui& ui, app::TimelineMessage const& message)
{
    auto chips = reaction_chip_entries(message.reactions);
    if (chips.empty())
        return;
    ui.add_space(4);
    reaction_chips(chips, app, message, ui);
}

}

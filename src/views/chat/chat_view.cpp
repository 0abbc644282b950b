/*
 * Draws the open conversation once per frame and floats the quick reactions and the emoji picker
 * over it. The popups run after the panel, so state the panel changed in this frame, such as the
 * picker's open flag or its anchor, already counts when they are placed. Both popups and the
 * composer's emoji button share one anchor, `reaction_anchor`, and whether `emoji_picker_for`
 * holds a message decides where a picked emoji goes. Clicks are collected while a popup draws and
 * applied once its area is finished.
 */
#include "views/chat/chat_view.h"

#include "ui/core/area.h"
#include "ui/core/ctx_helpers.h"
#include "ui/core/panels.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/rich/rich_paint.h"
#include "views/chat/chat_slots.h"
#include "views/chat/private_header.h"
#include "views/chat/reconnect_bar.h"
#include "views/chat/room_header.h"
#include "views/root/app_pictures.h"
#include "views/root/screens.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace chat {

namespace {

using ui::Rect;
using ui::Vec2;

// Seven cells of 42 (six reactions and the plus) with 6 of padding at each end: 7 * 42 + 12 = 306
// wide, and 42 + 12 = 54 high. A change in the number of quick reactions needs a new width here.
constexpr Vec2 react_popup_size { 306, 54 };
constexpr float react_cell = 42;

// True only in the frame of a press that misses both rects. Callers pass the anchor as the second
// one: a press on the composer's emoji button must not close the picker here, because the click
// that follows would then toggle it open again. A press without a pointer position counts as not
// outside.
bool pressed_outside_both(ui::Context& ctx, Rect a, Rect b)
{
    auto& input = ctx.input();
    if (!input.any_pressed())
        return false;
    auto pos = input.interact_pos();
    return pos && !a.contains(*pos) && !b.contains(*pos);
}

// One round cell of the popup; hovered cells get a disc behind them.
ui::Response react_cell_at(ui::Ui& ui, ui::Id id, Rect cell)
{
    auto r = ui.interact(cell, id, ui::Sense::click_only());
    if (r.hovered)
        ui.painter().circle_filled(cell.center(), react_cell / 2, ui::theme::active_palette().control_hover);
    r.on_hover_cursor(ui::Cursor::PointingHand);
    return r;
}

}

Rect react_popup_rect(Rect anchor, Rect screen)
{
    float x = anchor.center().x - react_popup_size.x / 2;
    float left = screen.min.x + 6;
    // 312 is the width of 306 plus the 6 kept at the right. The inner max keeps the upper bound
    // from falling below the lower one on a screen narrower than 318, which std::clamp does not
    // allow. An anchor centred at x 100 gives -53, which becomes 6 on a screen starting at 0.
    x = std::clamp(x, left, std::max(screen.max.x - 312, left));
    // The height of 54 and a gap of 6. With the screen's top at 0, an anchor at y 60 gives 0,
    // which is under the limit of 4, so the popup goes below the anchor.
    float y = anchor.min.y - 60;
    if (y < screen.min.y + 4)
        y = anchor.max.y + 6;
    return Rect::from_min_size({ x, y }, react_popup_size);
}

// Narrow gives a sheet over the full width at the bottom of the screen, ignoring the anchor;
// otherwise a 324 by 380 box goes near the anchor.
PickerPlace emoji_picker_place(Rect anchor, Rect screen, bool narrow)
{
    if (narrow) {
        // The 20 is the popup frame's inner margin of 10 on both sides, and eight cells share the
        // rest. A width of 360 gives 42.5, floored to 42 so that the row still fits.
        float cell = std::floor((screen.width() - 20) / 8);
        float height = std::clamp(screen.height() / 2, 280.0f, 420.0f);
        return { Rect::from_min_size({ screen.min.x, screen.max.y - height }, { screen.width(), height }), cell };
    }
    // 330 is the box width of 324 plus 6 at the right edge, and the max again keeps the clamp's
    // bounds in order.
    float x = std::clamp(anchor.min.x - 8, screen.min.x + 6, std::max(screen.max.x - 330, screen.min.x + 6));
    // The height of 380 and a gap of 10. Without room above, the box goes 10 below the anchor, but
    // no lower than what leaves 6 under it at the screen's bottom.
    float y = anchor.min.y - 390;
    if (y < screen.min.y + 6)
        y = std::min(screen.max.y - 386, anchor.max.y + 10);
    return { Rect::from_min_size({ x, y }, { 324, 380 }), 38 };
}

void chat_view(app::App& app, ui::Ui& ui)
{
    ui::CentralPanel().frame(ui::Frame::none()).show_inside(ui, [&](ui::Ui& panel) { chat_area(app, panel); });
    react_popup(app, ui.ctx());
    emoji_picker_popup(app, ui.ctx());
}

void chat_area(app::App& app, ui::Ui& ui)
{
    Rect rect = ui.max_rect();
    app.chat_rect = to_app_rect(rect);
    ui::Ui area = ui.child(rect, ui::Layout::top_down(), ui::Id::make("chat-area"));
    conversation_layout(app, area);
    ui.allocate_rect(rect, ui::Sense::hover());
}

void conversation_layout(app::App& app, ui::Ui& ui)
{
    auto const& target = app.conversation.open_chat;
    if (auto room = target.room_id()) {
        // Taken by value, so the id stays the same for this frame even if an action in the header
        // changes the open conversation.
        std::int32_t room_id = *room;
        room_header(app, ui, room_id);
        reconnect_bar(app, ui);
        composer_panel(app, ui);
        ui::CentralPanel().frame(ui::Frame::none()).show_inside(ui, [&](ui::Ui& list) { message_list(app, list, InRoom::Yes); });
        return;
    }
    if (auto const* peer = target.peer_key()) {
        // A copy: the header's actions may close or switch the conversation.
        std::string key = *peer;
        private_header(app, ui, key);
        reconnect_bar(app, ui);
        if (app.account.messaging_blocked.contains(key))
            messaging_blocked_panel(app, ui, key);
        else
            composer_panel(app, ui);
        // The list comes last, here and for a room, because the central panel fills what the
        // header, the bar and the bottom panel have left.
        ui::CentralPanel().frame(ui::Frame::none()).show_inside(ui, [&](ui::Ui& list) { message_list(app, list, InRoom::No); });
    }
}

void react_popup(app::App& app, ui::Context& ctx)
{
    if (!app.conversation.reaction_picker_for)
        return;
    auto const& p = ui::theme::active_palette();
    Rect anchor = to_ui_rect(app.conversation.reaction_anchor);
    Rect rect = react_popup_rect(anchor, ctx.screen_rect());

    // Only noted inside the closure; the app state is changed after the area is done, so all cells
    // are drawn from the same state.
    std::optional<std::size_t> picked;
    bool more = false;
    ui::Area(ui::Id::make("react-picker")).fixed_pos(rect.min).fixed_size(rect.size()).show(ctx, [&](ui::Ui& ui) {
        auto& painter = ui.painter();
        painter.shadow(rect, ui::CornerRadii::same(255), p.shadow, 50, { 0, 18 });
        painter.rect(rect, ui::CornerRadii::same(255), p.surface, { 1, p.border_strong });
        ui::AppPictures pictures(app);
        for (std::size_t i = 0; i < quick_reactions.size(); ++i) {
            Rect cell = Rect::from_min_size({ rect.min.x + 6 + react_cell * i, rect.min.y + 6 }, { react_cell, react_cell });
            auto r = react_cell_at(ui, ui::Id::make("react").with(i), cell);
            float half = r.hovered ? 16.0f : 14.0f;
            rich::paint_emoji(pictures, painter, Rect::from_center_size(cell.center(), { 2 * half, 2 * half }), quick_reactions[i]);
            r.labelled(quick_reactions[i]);
            if (r.clicked)
                picked = i;
        }
        // 252 is six cells of 42, so the plus follows the last reaction and ends at 300, which
        // leaves the padding of 6.
        Rect cell = Rect::from_min_size({ rect.min.x + 6 + 252, rect.min.y + 6 }, { react_cell, react_cell });
        auto r = react_cell_at(ui, ui::Id::make("react-more"), cell);
        ui::icons::paint_icon(painter, Rect::from_center_size(cell.center(), { 20, 20 }), ui::icons::Icon::Plus, p.text_secondary);
        r.on_hover_text("More emoji");
        more = r.clicked;
        ui.allocate_rect(rect, ui::Sense::hover());
    });

    // A copy, because the optional that holds it is reset below while the message id is still
    // needed.
    std::string target = *app.conversation.reaction_picker_for;
    if (picked) {
        std::string emoji(quick_reactions[*picked]);
        app.toggle_reaction(target, emoji);
        app.remember_emoji(emoji);
        app.conversation.selected_message.reset();
        return;
    }
    if (more) {
        // Hands the message over to the full picker, which then reacts to it instead of writing
        // into the composer.
        app.account.emoji_picker_for = target;
        app.conversation.reaction_picker_for.reset();
        app.account.emoji_search.clear();
        app.account.emoji_picker_open = true;
        // The picker is placed against the popup it replaces, and a press within that rect does
        // not count as outside.
        app.conversation.reaction_anchor = to_app_rect(rect);
        return;
    }
    if (pressed_outside_both(ctx, rect, anchor) || ui::ctx::escape_pressed(ctx))
        app.conversation.reaction_picker_for.reset();
}

void emoji_picker_popup(app::App& app, ui::Context& ctx)
{
    if (!app.account.emoji_picker_open)
        return;
    // The flag is set before the request goes out, so later frames that still wait for the data do
    // not ask again.
    if (!app.emoji_data && !app.emoji_data_requested) {
        app.emoji_data_requested = true;
        app.send_rest(net::rest::LoadEmojiData {});
    }
    auto const& p = ui::theme::active_palette();
    Rect anchor = to_ui_rect(app.conversation.reaction_anchor);
    PickerPlace place = emoji_picker_place(anchor, ctx.screen_rect(), app.narrow);
    ui::CornerRadii radii = app.narrow ? ui::CornerRadii { 16, 16, 0, 0 } : ui::CornerRadii::same(16);
    auto frame = ui::Frame::none()
                     .with_fill(p.surface)
                     .with_stroke({ 1, p.border_strong })
                     .with_shadow({ { 0, 18 }, 50, 0, p.shadow })
                     .with_inner_margin(ui::Margin::same(10))
                     .with_rounding(radii);
    std::optional<std::string> picked;
    Rect shown = place.rect;
    ui::Area(ui::Id::make("emoji-picker")).fixed_pos(place.rect.min).fixed_size(place.rect.size()).frame(frame).show(ctx, [&](ui::Ui& ui) {
        // The sizes are what the frame's inner margin of 10 leaves: 324 - 20 = 304, exactly eight
        // cells of 38.
        EmojiPickerArgs args { place.rect.width() - 20, place.rect.height() - 20, place.cell, 8, app.narrow };
        picked = emoji_picker(app, ui, args);
    });

    if (picked) {
        apply_picked_emoji(app, ctx, *picked);
        return;
    }
    if (pressed_outside_both(ctx, shown, anchor) || ui::ctx::escape_pressed(ctx)) {
        app.account.emoji_picker_open = false;
        // The message is dropped together with the open flag, so a closed picker keeps no target.
        app.account.emoji_picker_for.reset();
    }
}

void apply_picked_emoji(app::App& app, ui::Context& ctx, std::string const& emoji)
{
    app.remember_emoji(emoji);
    if (!app.account.emoji_picker_for) {
        app.conversation.composer_text += emoji;
        // Focus goes by id, so this name has to equal `composer_field_name` in composer.h.
        if (!app.narrow)
            ctx.request_focus(ui::Id::make("composer-field"));
        return;
    }
    // Takes the target out and clears it in one step; the local string stays valid whatever the
    // reaction call does to the app's state.
    std::string target = *std::exchange(app.account.emoji_picker_for, std::nullopt);
    app.toggle_reaction(target, emoji);
    app.conversation.selected_message.reset();
    app.account.emoji_picker_open = false;
}

}

/*
 * Draws the small pieces around the composer's text field: the attach and emoji buttons, the line
 * shown during an upload and the pill that tells who is typing. The buttons open nothing
 * themselves beyond asking the App for files; they set flags and an anchor in the app state, from
 * which the emoji picker is drawn later in the frame. The spinner and the pill compute their
 * motion from the input's clock, keep no state between frames and ask for the next repaint
 * themselves.
 */
#include "views/chat/composer_parts.h"

#include "ui/core/area.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace chat {

using ui::Rect;
using ui::Sense;
using ui::Vec2;
using ui::icons::Icon;

void attach_button(app::App& app, Layout layout, ui::Ui& row)
{
    auto const& p = ui::theme::active_palette();
    bool narrow = layout == Layout::Narrow;
    auto [rect, response] = row.allocate_exact_size({ narrow ? 36.0f : 42.0f, 44 }, Sense::click_only());
    response.on_hover_text("Attach a file");
    // Only the painting depends on visibility; the space is taken and a click is handled in any
    // case.
    if (row.is_rect_visible(rect)) {
        auto& painter = row.painter();
        if (narrow) {
            ui::icons::paint_icon(painter, Rect::from_center_size(rect.center(), { 22, 22 }), Icon::Paperclip,
                p.text_secondary);
        } else {
            painter.circle(rect.center(), 21, response.hovered ? p.control_hover : p.control, ui::Stroke { 1, p.border });
            ui::icons::paint_icon(painter, Rect::from_center_size(rect.center(), { 19, 19 }), Icon::Paperclip,
                response.hovered ? p.text : p.text_secondary);
        }
    }
    if (!response.clicked)
        return;
    // The narrow layout only raises a flag for a menu, while the wide one goes straight to picking
    // files.
    if (narrow)
        app.account.attach_menu_open = true;
    else
        app.pick_files_to_attach(app.gui());
}

void emoji_button(app::App& app, ui::Ui& ui, Rect cell, ui::Response const& response)
{
    auto const& p = ui::theme::active_palette();
    // A copy to attach the tooltip to, as the caller's response is const.
    ui::Response hover = response;
    hover.on_hover_text("Emoji");
    bool lit = app.account.emoji_picker_open || response.hovered;
    if (ui.is_rect_visible(cell)) {
        if (lit)
            ui.painter().circle_filled(cell.center(), cell.width() / 2, p.control);
        ui::icons::paint_icon(ui.painter(), Rect::from_center_size(cell.center(), { 20, 20 }), Icon::Smile,
            lit ? p.accent_text : p.text_muted);
    }
    app::Rect anchor { cell.left(), cell.top(), cell.right(), cell.bottom() };
    if (response.clicked) {
        // Clearing the message makes the next pick go into the composer's text. A click while the
        // picker is open for a message closes it, since the flag is simply toggled.
        app.account.emoji_picker_open = !app.account.emoji_picker_open;
        app.account.emoji_picker_for.reset();
        app.account.emoji_search.clear();
        if (app.account.emoji_picker_open)
            app.conversation.reaction_anchor = anchor;
    } else if (app.account.emoji_picker_open && !app.account.emoji_picker_for) {
        // Follows the button while the picker is open for the composer, as the panel may grow
        // under it. When the picker is open for a message, the anchor belongs to that message's
        // popup and must not be moved here.
        app.conversation.reaction_anchor = anchor;
    }
}

void sending_state(std::uint32_t files, ui::Ui& row)
{
    auto const& p = ui::theme::active_palette();
    auto [rect, response] = row.allocate_exact_size({ 16, 16 }, Sense::hover());
    if (row.is_rect_visible(rect)) {
        // Three quarters of a circle turning once a second.
        double turn = std::fmod(row.ctx().input().time(), 1.0) * 2 * std::numbers::pi;
        std::vector<Vec2> arc;
        // 19 points in 18 steps of 15 degrees make the 270 degrees. At a time of 2.25 s the arc
        // starts at 90 degrees. The radius of 6.5 plus half the stroke of 2 reaches 7.5, which
        // fits the 16 by 16 cell.
        for (int i = 0; i <= 18; ++i) {
            double a = turn + i * (1.5 * std::numbers::pi / 18);
            arc.push_back(rect.center() + Vec2 { float(std::cos(a) * 6.5), float(std::sin(a) * 6.5) });
        }
        row.painter().line(arc, ui::Stroke { 2, p.accent_text });
        // The arc turns without input, so it asks for about 30 frames a second, but only while it
        // can be seen.
        row.ctx().request_repaint_after(1.0 / 30);
    }
    std::string line = files == 1 ? std::string("Sending\u2026") : fmt::format("Sending {} files\u2026", files);
    ui::label(row, line, ui::TextFormat::simple(13, ui::theme::weight::regular, p.text_muted));
}

// A room's typers come as a list and are named up to two; from three on the line has no names,
// which keeps it short. A private conversation looks up its own peer, so someone typing in another
// one does not show here.
std::optional<std::string> typing_line(app::App const& app)
{
    if (app.conversation.open_chat.room_id()) {
        auto const& typers = app.account.room_typing;
        if (typers.empty())
            return std::nullopt;
        if (typers.size() == 1)
            return fmt::format("{} is typing", typers[0].name);
        if (typers.size() == 2)
            return fmt::format("{} and {} are typing", typers[0].name, typers[1].name);
        return std::string("Several people are typing");
    }
    if (auto const* peer = app.conversation.open_chat.peer_key()) {
        auto it = app.account.private_typing.find(*peer);
        if (it == app.account.private_typing.end())
            return std::nullopt;
        return fmt::format("{} is typing", it->second.name);
    }
    return std::nullopt;
}

// Has to be true exactly when `typing_line` returns a line; a new case there needs the same test
// here.
bool someone_typing(app::App const& app)
{
    if (app.conversation.open_chat.room_id())
        return !app.account.room_typing.empty();
    if (auto const* peer = app.conversation.open_chat.peer_key())
        return app.account.private_typing.contains(*peer);
    return false;
}

void typing_pill(app::App& app, ui::Context& ctx, Rect panel, Layout layout)
{
    auto line = typing_line(app);
    if (!line)
        return;
    auto const& p = ui::theme::active_palette();
    auto galley = ui::kit::text_galley(ctx, *line, 12.2f, ui::theme::weight::regular, p.text_secondary);
    // 51 is the 39 before the text, where the dots are, and 12 after it.
    Vec2 size { galley->size().x + 51, 24 };
    // 30 above the panel for a pill of 24 leaves a gap of 6; `typing_pill_clearance` of 36 adds
    // another 6 on top.
    Vec2 pos { panel.left() + (layout == Layout::Narrow ? 10.0f : 18.0f), panel.top() - 30 };
    ui::Area(ui::Id::make("typing-pill"))
        .order(ui::Order::Foreground)
        .fixed_pos(pos)
        .fixed_size(size)
        .interactable(false)
        .show(ctx, [&](ui::Ui& ui) {
            Rect pill = Rect::from_min_size(pos, size);
            auto& painter = ui.painter();
            painter.rect(pill, ui::CornerRadii::same(12), p.surface, ui::Stroke { 1, p.border });
            painter.galley({ pill.left() + 39, pill.center().y - galley->size().y / 2 }, galley);
            double t = ctx.input().time();
            for (int i = 0; i < 3; ++i) {
                // Each dot repeats every 1.2 s and runs 0.15 s behind the one to its left.
                double phase = std::fmod(t - 0.15 * i, 1.2);
                // fmod keeps the sign, so just after time 0 the later dots get a negative value:
                // at 0.1 s the third has -0.2, which becomes 1.0.
                if (phase < 0)
                    phase += 1.2;
                phase /= 1.2;
                // Up during the first 0.3 of the cycle, down during the next 0.3, then at rest. At
                // 1.38 s the first dot is 0.18 s into its cycle, phase 0.15, so its lift is 0.5:
                // raised by 1.5 and scaled to 0.725.
                double lift = phase < 0.3 ? phase / 0.3 : phase < 0.6 ? 1 - (phase - 0.3) / 0.3 : 0;
                Vec2 centre { pill.left() + 12.5f + 8.0f * i, pill.center().y - 3.0f * float(lift) };
                painter.circle_filled(centre, 2.5f, p.accent_text.scaled(0.45f + 0.55f * float(lift)));
            }
        });
    // The dots move without input.
    ctx.request_repaint();
}

}

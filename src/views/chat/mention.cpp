/*
 * Offers the people who match the "@" fragment before the composer's cursor and writes the chosen
 * name into the text. Whether the box is open is decided anew on each call; `mention_box` and
 * `mention_at` carry the shown list and the place of its "@" to the next one. Both are read before
 * they are replaced, so Escape and the pointer test refer to the box last shown. Enter takes the
 * first candidate, a click takes its row, and the text changes only after the box is drawn.
 */
#include "views/chat/composer_parts.h"

#include "ui/core/area.h"
#include "ui/core/ctx_helpers.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"
#include "views/chat/mention_text.h"
#include "views/root/app_pictures.h"

#include <algorithm>

namespace chat {

using ui::Rect;
using ui::Vec2;

namespace {

    constexpr float row_height = 38;

    // The box stands above the field with a gap of 6. Its height is the rows plus 4 at each end,
    // so three rows give 8 + 3 × 38 = 122.
    Rect box_rect(Rect field, std::size_t rows)
    {
        float height = 8 + row_height * float(rows);
        float width = std::min(field.width(), 280.0f);
        return Rect::from_min_size({ field.left(), field.top() - 6 - height }, { width, height });
    }

}

void mention_box(app::App& app, ui::Id field_id, Rect field, bool enter_taken, bool escape_taken, ui::Ui& ui)
{
    auto& ctx = ui.ctx();
    // The box is worked out afresh every frame, so Escape has to be
    // remembered: the "@" it dismissed opens nothing until another one is
    // typed or the fragment ends.
    ui::Id const dismissed_key = ui::Id::make("mention-dismissed");
    if (escape_taken && app.conversation.mention_box)
        ui::ctx::temp_set_u32(ctx, dismissed_key, static_cast<std::uint32_t>(app.conversation.mention_at));
    auto cursor = ui::TextEdit::cursor(ctx, field_id);
    bool over_box = false;
    if (app.conversation.mention_box) {
        auto pointer = ctx.input().pointer_pos();
        // The pointer over the last box keeps it open even when the field isn't focused. Otherwise
        // a press that took the focus away would close the box before its click arrived.
        over_box = pointer && box_rect(field, app.conversation.mention_box->size()).contains(*pointer);
    }
    bool focused = ctx.focused_id() == field_id;
    if (!cursor || !(over_box || focused || enter_taken) || !app.conversation.open_chat.room_id()) {
        app.conversation.mention_box.reset();
        return;
    }

    auto fragment = mention_fragment(app.conversation.composer_text, cursor->cursor);
    auto dismissed = ui::ctx::temp_get_u32(ctx, dismissed_key);
    if (dismissed && (!fragment || fragment->at != *dismissed)) {
        // The largest value stands for "nothing dismissed". The local copy is cleared as well, so
        // the test below already sees the change.
        ui::ctx::temp_set_u32(ctx, dismissed_key, UINT32_MAX);
        dismissed.reset();
    }
    // An empty `dismissed` equals no position, so only a remembered "@" keeps the box shut here.
    if (!fragment || dismissed == fragment->at) {
        app.conversation.mention_box.reset();
        return;
    }
    auto candidates = app.mention_candidates(fragment->query);
    if (candidates.empty()) {
        app.conversation.mention_box.reset();
        return;
    }
    app.conversation.mention_at = fragment->at;
    app.conversation.mention_box = candidates;

    std::optional<std::string> chosen;
    if (enter_taken)
        chosen = candidates.front().name;

    auto const& p = ui::theme::active_palette();
    Rect box = box_rect(field, candidates.size());
    ui::AppPictures pictures(app);
    ui::Area(ui::Id::make("mention-box"))
        .order(ui::Order::Foreground)
        .fixed_pos(box.min)
        .fixed_size(box.size())
        .show(ctx, [&](ui::Ui& area) {
            auto& painter = area.painter();
            painter.shadow(box, ui::CornerRadii::same(12), p.shadow.scaled(0.7f), 26, { 0, 8 });
            painter.rect(box, ui::CornerRadii::same(12), p.surface, ui::Stroke { 1, p.border_strong });
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                auto const& c = candidates[i];
                Rect row = Rect::from_min_max({ box.left() + 4, box.top() + 4 + row_height * float(i) },
                    { box.right() - 4, box.top() + 4 + row_height * float(i + 1) });
                auto response = area.interact(row, ui::Id::make("mention").with(i), ui::Sense::click_only());
                response.labelled(c.name);
                // The first row is lit even without the pointer, because it is the one Enter
                // takes.
                if (i == 0 || response.hovered)
                    painter.rect_filled(row, 8, p.accent_soft);
                Rect face = Rect::from_min_size({ row.left() + 8, row.center().y - 14 }, { 28, 28 });
                std::optional<std::string_view> photo;
                if (c.photo_url)
                    photo = *c.photo_url;
                ui::kit::avatar(pictures, painter, face, c.key, c.name, photo);
                bool admin = c.role == "admin" || c.role == "superadmin";
                // The name starts 48 from the box's left edge (4 + 8 + 28 + 8), so taking off 60
                // leaves 12 free on the right.
                auto name = ui::kit::elide(ctx, c.name, 14, ui::theme::weight::regular, box.width() - 60);
                auto galley = ui::kit::text_galley(
                    ctx, name, 14, ui::theme::weight::regular, admin ? p.accent_text : p.text);
                painter.galley({ face.right() + 8, row.center().y - galley->size().y / 2 }, galley);
                // A click wins over Enter in the same frame.
                if (response.clicked)
                    chosen = c.name;
            }
        });

    if (!chosen)
        return;
    // The text hasn't been changed since the fragment was found, so both positions still fit it.
    auto inserted = insert_mention(app.conversation.composer_text, fragment->at, cursor->cursor, *chosen);
    app.conversation.composer_text = std::move(inserted.text);
    app.conversation.mention_box.reset();
    // The old cursor position belongs to the text before the insertion, so it is moved behind the
    // new name. The focus goes back to the field so that typing can go on after a click in the
    // box.
    ui::TextEdit::set_cursor(ctx, field_id, ui::CursorRange::at(inserted.cursor));
    ctx.request_focus(field_id);
}

}

/*
 * Lays out the bottom panel of an open conversation and turns Enter, pastes and the Send button
 * into App calls. Within a frame the order matters: pastes and Enter are handled before the text
 * field is shown, so that the field never receives what was taken from it, and sending happens
 * after it. The draft, reply, attachments and focus flags live in `app.conversation`, which other
 * views change too. Enter and the button go through the same length check before a message is
 * sent.
 */
#include "views/chat/composer.h"

#include "app/text.h"
#include "ui/core/ctx_helpers.h"
#include "ui/core/frame.h"
#include "ui/core/panels.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/theme_paint.h"
#include "views/chat/composer_parts.h"
#include "views/chat/pending_tray.h"

#include <fmt/format.h>

#include <algorithm>

namespace chat {

using ui::Id;
using ui::Rect;
using ui::Sense;
using ui::Vec2;

// Call it only while the field has the focus and before the field is shown. With the mention box
// open Enter belongs to the box, so `send` stays false and the draft is not sent by choosing a
// name.
ComposerKeys take_composer_keys(ui::Context& ctx, bool mention_box_open)
{
    ComposerKeys keys;
    if (mention_box_open) {
        auto [enter, escape] = ui::ctx::enter_escape(ctx);
        keys.mention_enter = enter;
        keys.mention_escape = escape;
        return keys;
    }
    // Shift+Enter stays in the input: the field turns it into a line break
    // at its cursor. Ctrl+Enter is left alone as well.
    keys.send = ctx.input().consume_key_if(
        ui::Key::Enter, [](ui::Modifiers m) { return !m.shift && !m.ctrl && !m.command; });
    return keys;
}

void composer_panel(app::App& app, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    bool narrow = app.narrow;
    ui::Margin margin = narrow ? ui::Margin { 6, 6, 8, 8 } : ui::Margin { 14, 14, 12, 12 };
    auto frame = ui::Frame::none().with_fill(p.bar).with_stroke(ui::Stroke { 1, p.border }).with_inner_margin(margin);
    auto panel = ui::Panel::bottom("composer").frame(frame).show_inside(
        ui, [&](ui::Ui& content) { composer_frame(app, content); });
    // Needs the panel's final rect, so it follows the panel; the pill thus moves up when the panel
    // grows by a reply bar, a tray or more lines.
    typing_pill(app, ui.ctx(), panel.rect, narrow ? Layout::Narrow : Layout::Wide);
}

void composer_frame(app::App& app, ui::Ui& ui)
{
    bool cancel_reply = false;
    // The reply bar and the tray take space, with a gap of 8, only when there is something to
    // show.
    if (app.conversation.reply_to) {
        cancel_reply = reply_bar(*app.conversation.reply_to, ui);
        ui.add_space(8);
    }
    TrayClicks tray;
    if (!app.conversation.attachments.empty()) {
        tray = pending_attachments_tray(app, app.conversation.attachments, ui);
        ui.add_space(8);
    }
    composer_input_row(app, app.narrow ? Layout::Narrow : Layout::Wide, ui);
    // Acted on after drawing, so the frame drew one consistent state.
    if (cancel_reply)
        app.conversation.reply_to.reset();
    apply_tray_clicks(tray, app.conversation.attachments);
}

ui::Response composer_text_edit(float width, app::ChatTarget const& target, std::string& text, Id field_id, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    // Only a private conversation has a peer key, so the hint tells the user which kind of
    // conversation the text goes to.
    std::string_view hint = target.peer_key() ? "Private message\u2026" : "Type a message\u2026";
    return ui::TextEdit::multiline(text)
        .id(field_id)
        .hint_text(hint)
        .frame(false)
        .desired_width(std::max(0.0f, width))
        .desired_rows(1)
        .format(ui::TextFormat::simple(15, ui::theme::weight::regular, p.text))
        .text_color(p.text)
        .hint_color(p.text_muted)
        .show(ui)
        .response;
}

namespace {

    // The service refuses a longer message only after the App has emptied
    // the field, which would lose the draft: it is refused here, kept.
    bool refuse_too_long(app::App& app)
    {
        // Counted after trimming and in characters, not bytes, so surrounding blanks do not use up
        // the limit: 4000 characters pass and 4001 are refused. An empty draft counts 0 and
        // passes; the Send button checks for emptiness itself.
        std::size_t count = app::scalar_count(app::trim(app.conversation.composer_text));
        if (count <= message_char_limit)
            return false;
        app.show_status(app.gui(),
            fmt::format("This message is too long ({} characters); a message holds at most {}.", count,
                message_char_limit),
            app::StatusKind::Error);
        return true;
    }

    // The common way out for Enter and the Send button. A refused draft stays in the field with
    // the status message shown.
    void send_from_composer(app::App& app)
    {
        if (!refuse_too_long(app))
            app.send_message();
    }

    // A paste that would take the draft past what can be sent is dropped
    // whole before the field sees it (a huge one would also stall the
    // field's layout).
    void refuse_oversized_paste(app::App& app, ui::Context& ctx)
    {
        std::size_t pasted = 0;
        for (auto const& e : ctx.input().events()) {
            // A UTF-8 character takes at most 4 bytes, so a text of more than 16000 bytes is over
            // the limit of 4000 whatever it holds. Its byte count is then enough to refuse it and
            // saves counting the characters of a huge paste.
            if (auto const* paste = std::get_if<ui::event::Paste>(&e))
                pasted += paste->text.size() <= 4 * message_char_limit ? app::scalar_count(paste->text)
                                                                       : paste->text.size();
        }
        // The draft counts untrimmed here. With 3990 characters in it a paste of 10 still goes
        // through and one of 11 is dropped. Zero means there was no paste with text in this frame,
        // so nothing is reported.
        if (pasted == 0 || app::scalar_count(app.conversation.composer_text) + pasted <= message_char_limit)
            return;
        // Called for its effect: it takes the paste out of the input, and the result is not
        // needed.
        ui::ctx::paste_event(ctx);
        app.show_status(app.gui(),
            fmt::format("The pasted text is too long; a message holds at most {} characters.", message_char_limit),
            app::StatusKind::Error);
    }

    // Looks for the key press itself, not for a Paste event, and leaves the events in place.
    bool paste_shortcut(ui::Context& ctx)
    {
        for (auto const& e : ctx.input().events()) {
            auto const* k = std::get_if<ui::event::KeyEvent>(&e);
            if (k && k->pressed && k->key == ui::Key::V && k->modifiers.command)
                return true;
        }
        return false;
    }

    // The field's look, painted behind it once its size is known.
    void paint_field_frame(ui::Painter& painter, ui::ShapeSlot ring, ui::ShapeSlot body, Rect rect, bool focused)
    {
        auto const& p = ui::theme::active_palette();
        // The ring is drawn 1.5 outside the field and only with focus; otherwise its slot is left
        // as it was reserved.
        if (focused)
            painter.set_slot(ring,
                { .rect = rect.expand(1.5f), .radii = ui::CornerRadii::same(24), .stroke = ui::Stroke { 3, p.focus_ring },
                    .stroke_kind = ui::StrokeKind::Outside });
        painter.set_slot(body,
            { .rect = rect, .radii = ui::CornerRadii::same(22), .fill = p.field,
                .stroke = ui::Stroke { 1, focused ? p.border_focus : p.border } });
    }

    void send_button(app::App& app, Layout layout, Id field_id, ui::Ui& row)
    {
        // Attachments may go without text, but a draft of blanks alone may not. The button looks
        // the same either way, and a click with nothing to send is ignored below.
        bool sendable = !app::trim(app.conversation.composer_text).empty() || !app.conversation.attachments.empty();
        bool clicked = false;
        if (layout == Layout::Wide) {
            clicked = ui::kit::primary_button(row, ui::kit::no_icon, "Send", 44, ui::kit::Width::Fitted, 0).clicked;
        } else {
            auto const& p = ui::theme::active_palette();
            auto [rect, response] = row.allocate_exact_size({ 44, 44 }, Sense::click_only());
            response.labelled("Send");
            if (row.is_rect_visible(rect)) {
                ui::theme::gradient_rect(row.painter(), rect, 22, p.accent_start, p.accent_end);
                ui::icons::paint_icon(row.painter(),
                    Rect::from_center_size(rect.center() + Vec2 { -1, 0 }, { 20, 20 }), ui::icons::Icon::Send,
                    ui::Color::white());
            }
            clicked = response.clicked;
        }
        if (!clicked || !sendable)
            return;
        send_from_composer(app);
        // Pressing the button can take the focus from the field before the click completes, so the
        // state recorded at the press decides whether the field gets it back. A user who had not
        // been in the field is not put there.
        if (layout == Layout::Narrow && app.conversation.composer_focused_at_press)
            row.ctx().request_focus(field_id);
    }

}

// The order of the steps is part of the behaviour: focus flags, then pastes, then keys, then the
// field, then the mention box and sending, which work on the text the field has just updated.
void composer_input_row(app::App& app, Layout layout, ui::Ui& ui)
{
    bool narrow = layout == Layout::Narrow;
    auto& ctx = ui.ctx();
    ui.horizontal([&](ui::Ui& row) {
        float spacing = narrow ? 4.0f : 8.0f;
        row.set_item_spacing_x(spacing);
        attach_button(app, layout, row);
        if (!narrow) {
            auto [cell, response] = row.allocate_exact_size({ 38, 38 }, Sense::click_only());
            emoji_button(app, row, cell, response);
        }
        // Only this conversation's own sends hold its composer.
        if (auto uploading = app.uploads_in_flight(app.conversation.open_chat); uploading != 0) {
            // The sending line replaces the field and everything after it. No keys are taken
            // meanwhile, and a pending `focus_composer` stays set until the field is back.
            sending_state(uploading, row);
            return;
        }

        // The Send button is drawn last, but the field has to leave room for it now, so the wide
        // button's width is worked out from its label plus 44.
        float send_reserve = narrow ? 44.0f
                                    : ui::kit::text_galley(ctx, "Send", 15, ui::theme::weight::semibold, {})->size().x
                + 44.0f;
        float outer_width = std::max(row.available_width() - send_reserve - spacing, 80.0f);
        // 54 and 32 are the left and right margins set below (14 + 40 and 16 + 16) and must change
        // with them. With 300 available in the narrow layout, the outer width is 300 - 44 - 4 =
        // 252 and the text gets 198.
        float text_width = outer_width - (narrow ? 54.0f : 32.0f);

        Id field_id = Id::make(composer_field_name);
        bool focused = ctx.focused_id() == field_id;
        // Compares with the flag of the previous frame, so it has to come before the update below.
        // The list is sent to the bottom once, when the field gains the focus, and not in each
        // frame it keeps it.
        if (focused && !app.conversation.composer_focused)
            app.conversation.scroll_to_bottom = true;
        app.conversation.composer_focused = focused;
        // Written only in the frame of a press, so the value lasts until the click completes on
        // release.
        if (row.input().any_pressed())
            app.conversation.composer_focused_at_press = focused;

        // The App is asked only for a paste meant for this field. If it took the clipboard, the
        // paste event goes too, or the field would insert the same content as text; the size check
        // after this then no longer sees it.
        if (focused && paste_shortcut(ctx) && app.paste_from_clipboard(app.gui()))
            ui::ctx::paste_event(ctx);
        if (focused)
            refuse_oversized_paste(app, ctx);
        // Without focus Enter is left in the input for whatever else is waiting for it.
        ComposerKeys keys = focused ? take_composer_keys(ctx, app.conversation.mention_box.has_value()) : ComposerKeys {};

        // Reserved before the text so that both shapes lie under it, the ring below the body. They
        // are filled in once the frame's size is known, as the field grows with its lines.
        auto ring = row.painter().add_slot();
        auto body = row.painter().add_slot();
        ui::Margin margin { narrow ? 14.0f : 16.0f, narrow ? 40.0f : 16.0f, 11, 11 };
        ui::Response field;
        auto framed = ui::Frame::none().with_inner_margin(margin).show(row, [&](ui::Ui& inner) {
            field = composer_text_edit(text_width, app.conversation.open_chat, app.conversation.composer_text, field_id, inner);
        });
        paint_field_frame(row.painter(), ring, body, framed.rect, focused);

        if (narrow) {
            // The button lies in the right margin of 40: centred 22 from the edge and 36 wide, it
            // covers 4 to 40 and stays clear of the text. Measured from the bottom, it stays
            // beside the last line.
            Rect cell = Rect::from_center_size(
                { framed.rect.right() - 22, framed.rect.bottom() - 21 }, { 36, 36 });
            auto response = row.interact(cell, Id::make("composer-emoji"), Sense::click_only());
            emoji_button(app, row, cell, response);
        }

        // A one-time request from elsewhere in the app; cleared here so that it does not pull the
        // focus back in every frame.
        if (app.conversation.focus_composer) {
            app.conversation.focus_composer = false;
            ctx.request_focus(field_id);
        }
        if (field.changed)
            app.send_typing();

        mention_box(app, field_id, framed.rect, keys.mention_enter, keys.mention_escape, row);

        // After the field, so characters typed in the same frame as Enter are part of the message.
        // The focus is asked for again so that the user can go on typing, also when the draft was
        // refused.
        if (keys.send) {
            send_from_composer(app);
            ctx.request_focus(field_id);
        }
        send_button(app, layout, field_id, row);
    });
}

}

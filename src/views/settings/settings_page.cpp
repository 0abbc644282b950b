// The page frame and the "My profile" section: photo, display name,
// username, e-mail, Save and the notice box.

#include "views/settings/settings_page.h"
#include "views/settings/settings_rules.h"

#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/scroll_area.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/card.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/sections.h"
#include "ui/kit/text_field.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/wordmark.h"
#include "views/auth/auth_fields.h"
#include "views/root/app_pictures.h"

namespace ui {

namespace {

using icons::Icon;

// profile_update holds its own copy of this sentence as its refusal, so a change to the username
// rule has to reach both.
std::string_view const username_rule = "3\u201324 characters: letters, digits, dot, underscore. No spaces.";

kit::TextFieldOptions form_field(std::uint32_t char_limit)
{
    return { .height = 46, .corner_radius = 12, .char_limit = char_limit };
}

// Edits `text` in place: what the user types lands in the form held by the app, with no step that
// copies it back. The one `id` names both the widget and its test hook, so renaming a settings_id
// constant changes both.
Response field(Ui& ui, std::string_view id, std::string& text, std::string_view hint, std::uint32_t char_limit)
{
    Response response = kit::text_field(ui, Id::make(id), text, hint, form_field(char_limit));
    response.test_id(id);
    return response;
}

// The account's address, shown and not editable.
void email_read_only(Ui& ui, std::string_view address)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ ui.available_width(), 46 }, Sense::hover());
    if (!ui.is_rect_visible(rect))
        return;
    ui.painter().rect(rect, CornerRadii::same(12), p.control, Stroke { 1, p.border });
    auto& ctx = ui.ctx();
    // The 28 is the 14 of padding on each side, and the text is drawn at that same 14 below. In a
    // box 300 wide, a longer address is elided to fit 272.
    std::string shown = kit::elide(ctx, address, 14.5f, theme::weight::regular, rect.width() - 28);
    auto galley = kit::text_galley(ctx, shown, 14.5f, theme::weight::regular, p.text_muted);
    ui.painter().galley({ rect.left() + 14, rect.center().y - galley->size().y / 2 }, galley);
}

// "Back" changes the app's state in the middle of the frame. The caller has to look at
// settings_open again after this returns, before it draws anything that relies on the form.
void header_card(app::App& app, Ui& ui, SettingsColumn const& column)
{
    auto const& p = theme::active_palette();
    Rect card = Rect::from_min_max({ column.left, column.top }, { column.right, column.top + 60 });
    kit::paint_card(ui.painter(), card);
    Rect inside = Rect::from_min_max({ card.left() + 14, card.top() }, { card.right() - 14, card.bottom() });
    Ui header = ui.child(inside, Layout::left_to_right(Align::Center), Id::make("settings-header"));
    header.set_item_spacing_x(14);
    if (kit::secondary_button(header, Icon::Back, "Back", 36, kit::Width::Fitted, 0, p.text).clicked) {
        // This also marks the form as not filled, so the next opening loads it afresh.
        close_settings_page(app);
        ui.ctx().request_repaint();
    }
    label(header, "Profile & settings", TextFormat::simple(17, theme::weight::bold, p.text));
}

}

void settings_section_header(Ui& ui, Icon icon, std::string_view title)
{
    auto const& p = theme::active_palette();
    ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(8);
        auto [rect, response] = row.allocate_exact_size({ 15, 15 }, Sense::hover());
        // The cell is allocated either way, so a header scrolled out of view keeps its height and
        // only the painting is skipped.
        if (row.is_rect_visible(rect))
            icons::paint_icon(row.painter(), rect, icon, p.text_muted);
        galley_label(row, row.ctx().layout(kit::section_label(title, 11.5f, p.text_muted)));
    });
    ui.add_space(10);
}

// Brings its own gaps, 14 above and 6 below, because profile_section sets the automatic item
// spacing to zero.
void settings_field_caption(Ui& ui, std::string_view caption)
{
    ui.add_space(14);
    galley_label(ui, ui.ctx().layout(kit::section_label(caption, 11, theme::active_palette().text_muted)));
    ui.add_space(6);
}

void settings_field_hint(Ui& ui, std::string_view text, Color colour)
{
    ui.add_space(6);
    label_wrapped(ui, text, TextFormat::simple(12.5f, theme::weight::regular, colour));
}

void settings_page(app::App& app, Ui& ui)
{
    // An opening through the reminder only sets the flag; the form is
    // filled here, before any field is drawn.
    if (!app.account.profile_form.filled)
        app.open_settings_page();
    Narrow narrow = app.narrow ? Narrow::Yes : Narrow::No;
    // The header card and the body are both placed from this one column, so their edges line up at
    // any window width.
    SettingsColumn column = settings_column(ui.max_rect(), app.narrow);
    header_card(app, ui, column);
    // "Back" may have closed the page a moment ago in header_card. Stopping here keeps the body
    // from being drawn over a form that was just given up.
    if (!app.account.settings_open)
        return;

    // 74 is the header card's height of 60 plus a gap of 14, so a change to the height in
    // header_card has to be made here too.
    Rect body = Rect::from_min_max({ column.left, column.top + 74 }, { column.right, column.bottom });
    kit::paint_card(ui.painter(), body);
    Ui inner = ui.child(body.shrink(2), Layout::top_down(Align::Min), Id::make("settings-body"));
    // Scrolled content is cut off one unit inside the card, which keeps it from painting over the
    // card's edge. Intersecting with the present clip means the area can only get smaller. With a
    // card from 0 to 720, content spans 2 to 718 and the clip 1 to 719.
    inner.set_clip_rect(inner.clip_rect().intersect(body.shrink(1)));
    ScrollArea::vertical().id(Id::make("settings-page")).auto_shrink(false).show(inner, [&](Ui& content) {
        settings_body(app, content, narrow);
    });
}

void settings_body(app::App& app, Ui& ui, Narrow narrow)
{
    float margin = narrow == Narrow::Yes ? 16.0f : 26.0f;
    Frame::none().with_inner_margin(Margin::same(margin)).show(ui, [&](Ui& content) {
        profile_section(app, content, narrow);
    });
}

void profile_photo_row(app::App& app, Ui& ui)
{
    ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(18);
        auto [cell, response] = row.allocate_exact_size({ 84, 84 }, Sense::hover());
        if (row.is_rect_visible(cell)) {
            // The photo's cell is 84 wide, a radius of 42, so a circle of radius 45 shows as a
            // ring 3 wide around it. The ring paints outside the allocated cell and takes no
            // layout space.
            row.painter().circle_filled(cell.center(), 45, theme::active_palette().accent_soft);
            // Until the account is loaded the avatar gets an empty name and no photo. Both are
            // views into `me`, so they are good for this drawing only and must not be stored.
            std::string_view name = app.account.me ? std::string_view(app.account.me->name) : std::string_view();
            std::optional<std::string_view> photo;
            if (app.account.me && app.account.me->photo_url)
                photo = *app.account.me->photo_url;
            AppPictures pictures(app);
            kit::avatar(pictures, row.painter(), cell, app.account.my_key, name, photo);
        }
        row.vertical([&](Ui& column) {
            // Centres the button on the photo: (84 - 36) / 2 = 24. Changing either height means
            // changing this number.
            column.add_space(24);
            change_photo_button(app, column);
        });
    });
}

void change_photo_button(app::App& app, Ui& ui)
{
    // The flag is only read here. It selects the label and blocks a second pick further down.
    bool uploading = app.account.profile_form.photo_uploading;
    auto const& p = theme::active_palette();
    Response button = kit::secondary_button(ui, kit::no_icon, uploading ? "Uploading\u2026" : "Change Photo", 36,
        kit::Width::Fitted, 0, p.text);
    // The button stays clickable while a photo uploads, but only one
    // upload runs at a time.
    if (button.clicked && !uploading) {
        app.pick_profile_photo();
        ui.ctx().request_repaint();
    }
}

void profile_notice(Ui& ui, std::string_view text, bool ok)
{
    auto const& p = theme::active_palette();
    // Stretches the notice box to the full column, since a short message would otherwise leave the
    // box as narrow as its text.
    ui.set_min_width(ui.available_width());
    label_wrapped(ui, text, TextFormat::simple(13.5f, theme::weight::medium, ok ? p.success : p.danger));
}

// Runs top to bottom within one frame: the fields write into the form, then Save reads it, then
// the notice shows the outcome. Moving the notice above Save would delay a refusal by a frame.
void profile_section(app::App& app, Ui& ui, Narrow narrow)
{
    auto const& p = theme::active_palette();
    auto& form = app.account.profile_form;
    ui.set_min_width(ui.available_width());
    ui.set_item_spacing_y(0);
    galley_label(ui, ui.ctx().layout(kit::section_label("My profile", 11.5f, p.text_muted)));
    ui.add_space(14);
    profile_photo_row(app, ui);

    settings_field_caption(ui, "Display name");
    Response name = field(ui, settings_id::name, form.name, "Your name", auth_limit::name);
    settings_field_caption(ui, "Username");
    Response username = field(ui, settings_id::username, form.username, "Username", auth_limit::username);
    settings_field_hint(ui, username_rule, p.text_muted);

    settings_field_caption(ui, "Email");
    // Stays false when the account has an address, because then there is no e-mail field that
    // Enter could leave.
    bool email_left = false;
    if (auto address = account_email(app)) {
        email_read_only(ui, *address);
    } else {
        email_left = field(ui, settings_id::email, form.email, "Email (optional)", auth_limit::login).lost_focus;
        settings_field_hint(ui, "Optional. Lets you reset a forgotten password and receive email invites.", p.text_muted);
    }
    // Enter counts only in the frame in which one of these fields gives up focus. Without that
    // test, Enter pressed in some other field of the page would save the profile as well.
    bool enter = ui.input().key_pressed(Key::Enter) && (name.lost_focus || username.lost_focus || email_left);

    ui.add_space(18);
    // Copied before save_profile can set the flag, so the button's label and state agree for the
    // whole frame. "Saving…" appears on the next one, which the repaint below asks for.
    bool saving = form.saving;
    bool clicked = kit::primary_button(ui, kit::no_icon, saving ? "Saving\u2026" : "Save", 44, kit::Width::Fixed,
        ui.available_width(), saving ? kit::Enabled::No : kit::Enabled::Yes)
                       .clicked;
    // The disabled button stops clicks but not the Enter key, so `saving` has to be tested here
    // too.
    if ((clicked || enter) && !saving) {
        save_profile(app);
        ui.ctx().request_repaint();
    }

    if (form.message) {
        ui.add_space(10);
        // Taken together with the message: the flag picks the fill here and the text colour in
        // profile_notice, so the two match.
        bool ok = form.message_ok;
        Frame::none()
            .with_inner_margin({ 12, 12, 9, 9 })
            .with_rounding(CornerRadii::same(8))
            .with_fill(ok ? p.success_soft : p.danger_soft)
            .show(ui, [&](Ui& box) { profile_notice(box, *form.message, ok); });
    }

    account_and_device_sections(app, ui, narrow);
}

}

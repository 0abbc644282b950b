/*
 * Stands each auth page in a centred, scrolling card and supplies the pieces the pages share.
 * auth_screen works out the column and opens the scroll area; auth_frame then runs the page twice,
 * first unseen to learn the card's height and then for real below a gap chosen from it. Page code
 * must therefore stand being run twice in a frame. Changes caused by input are shown by asking for
 * another frame, which is why many of the helpers request a repaint.
 */
#include "views/auth/auth_fields.h"
#include "views/auth/auth_screen.h"

#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/scroll_area.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme_paint.h"
#include "views/auth/navigation.h"
#include "views/root/links.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ui {

namespace {
// Used both to choose the gap above the card and as the real space below it; the two have to stay
// equal for the card to fit.
constexpr float auth_bottom_space = 30;
// The gap never goes below the wide layout's floor.
constexpr float auth_least_top_space = 24;
}

// A panel of 390 is narrow and gives a column of 358 with a content width of 314; a panel of 1000
// gives the full 400 with a content width of 332.
AuthColumn auth_column(float panel_width)
{
    AuthColumn column;
    column.narrow = panel_width < 640;
    column.width = std::min(panel_width - (column.narrow ? 32.0f : 48.0f), 400.0f);
    column.margin_x = column.narrow ? 22 : 34;
    column.margin_y = column.narrow ? 28 : 36;
    return column;
}

float auth_top_space(bool narrow, float visible_height, float card_height)
{
    // In the wide layout this is 8 percent of the height but at least 24, so 800 gives 64.
    float space = narrow ? 28.0f : round_to_1_32(std::max(0.08f * visible_height, 24.0f));
    // The card and the space below it stay in view while the gap allows.
    float room = round_to_1_32(visible_height - card_height - auth_bottom_space);
    // At a height of 800, a card of 600 leaves room for the full 64, one of 730 gets 40, and one
    // of 760 would get 10 but is held at 24 and scrolls. The wanted space is not below 24 in
    // either layout, which std::clamp needs, as its lower bound must not exceed the upper.
    return std::clamp(room, auth_least_top_space, space);
}

namespace {

// Both the measuring pass and the visible pass come through here with the same column, so that
// their heights agree.
void draw_page(app::App& app, Ui& ui, AuthPage page, AuthColumn const& column)
{
    switch (page) {
    case AuthPage::SignIn:
        sign_in_page(app, ui, column);
        break;
    case AuthPage::SignUp:
        sign_up_page(app, ui, column);
        break;
    case AuthPage::ChooseUsername:
        choose_username_page(app, ui, column);
        break;
    case AuthPage::PasswordReset:
        reset_password_page(app, ui, column);
        break;
    }
}

// Has margins but no fill: the card's colours go into slots painted beneath it. Measuring and
// drawing share it, or the measured height would be off.
Frame card_frame(AuthColumn const& column)
{
    return Frame::none().with_inner_margin({ column.margin_x, column.margin_x, column.margin_y, column.margin_y });
}

// The card's height as this frame will draw it, laid out unseen first so
// that the gap above it is chosen before the card is placed.
float measured_card_height(app::App& app, Ui& ui, AuthPage page, AuthColumn const& column)
{
    auto& ctx = ui.ctx();
    // Measuring mode must end before the real card is drawn, so the two calls stay in a pair
    // around the probe.
    ctx.begin_measuring();
    // The id of its own keeps ids derived from the probe apart from those of the real card.
    Ui probe = ui.child(ui.available_rect(), ui.layout(), ui.make_id("auth-card-probe"));
    // The probe is there for its size alone. The same page code runs again for the visible card,
    // so it must neither paint nor answer input here, or one click could count twice.
    probe.set_invisible();
    probe.set_enabled(false);
    probe.set_clip_rect(Rect::nothing());
    Response card = card_frame(column).show(probe, [&](Ui& content) { draw_page(app, content, page, column); });
    ctx.end_measuring();
    return card.rect.height();
}

void auth_frame(app::App& app, Ui& ui, AuthPage page, AuthColumn const& column, float visible_height)
{
    auto const& p = theme::active_palette();
    // Has to come before the gap is added, since the gap depends on it.
    float height = measured_card_height(app, ui, page, column);
    ui.add_space(auth_top_space(column.narrow, visible_height, height));
    // The card's shapes go beneath its content, so they are reserved first
    // and filled once the content's size is known.
    Painter& painter = ui.painter();
    // The order of reservation is the order of painting: the shadow lowest, then the page
    // background, which covers the shadow under the card, then the card's own fill and border.
    ShapeSlot shadow = painter.add_slot();
    ShapeSlot base = painter.add_slot();
    ShapeSlot surface = painter.add_slot();
    Response card = card_frame(column).show(ui, [&](Ui& content) { draw_page(app, content, page, column); });
    Rect r = card.rect;
    auto radii = CornerRadii::same(22);
    painter.set_slot(shadow, { .rect = r.translate({ 0, 18 }), .radii = radii, .fill = p.shadow, .blur = 50 });
    painter.set_slot(base, { .rect = r, .radii = radii, .fill = p.background });
    painter.set_slot(surface, { .rect = r, .radii = radii, .fill = p.card, .stroke = { 1, p.border } });
    ui.add_space(auth_bottom_space);
    // What this frame's input changed (an error box that came) shows in
    // the next frame, placed by its new height.
    if (std::abs(r.height() - height) > 0.5f)
        ui.ctx().request_repaint();
}

}

void auth_screen(app::App& app, Ui& ui, AuthPage page)
{
    AuthColumn column = auth_column(ui.available_width());
    // Taken outside the scroll area, because the gap depends on the height in view and not on that
    // of the scrolled content.
    float visible_height = ui.available_height();
    ScrollArea::vertical().show(ui, [&](Ui& content) {
        // The column stands in the middle of the scroll area's width.
        Rect room = content.available_rect();
        // In a scroll area 1000 wide a column of 400 runs from 300 to 700.
        float left = room.center().x - column.width / 2;
        Rect rect = Rect::from_min_max({ left, room.top() }, { left + column.width, room.bottom() });
        content.allocate_ui_at_rect(rect, [&](Ui& area) {
            area.vertical_centered([&](Ui& card) { auth_frame(app, card, page, column, visible_height); });
        });
    });
}

void restoring_screen(Ui& ui)
{
    float space = round_to_1_32(0.36f * ui.available_height());
    ui.vertical_centered([&](Ui& column) {
        column.add_space(space);
        logo_badge(column, 72);
        column.add_space(22);
        spinner(column, 18, theme::active_palette().text_muted);
    });
}

void logo_badge(Ui& ui, float size)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ size, size }, Sense::hover());
    // The gradient takes its radius as a uint8_t, so the value is limited to 0 to 255 and cut to a
    // whole number first: a badge of 72 gives 21.6 and so 21. The shadow uses the same radius and
    // keeps the same corners.
    float radius = std::trunc(std::min(std::max(0.3f * size, 0.0f), 255.0f));
    auto& painter = ui.painter();
    painter.rect_shape({ .rect = rect.translate({ 0, 8 }), .radii = CornerRadii::same(radius), .fill = p.focus_ring, .blur = 26 });
    theme::gradient_rect(painter, rect, static_cast<uint8_t>(radius), p.accent_start, p.accent_end);
    icons::paint_drawn_icon(painter, rect.shrink(0.26f * size), icons::Icon::Brand, Color::white());
}

void question_link_row(app::App& app, Ui& ui, float content_width, std::string_view question, std::string_view link,
    bool show_sign_up)
{
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    // Both texts are measured before the row is laid out, as the row fills from the left and can
    // only be centred by a space in front. The formats must match those drawn below.
    float wq = ctx.layout_simple(question, TextFormat::simple(13.5f, theme::weight::regular, p.text_muted), 400)->size().x;
    float wl = ctx.layout_simple(link, TextFormat::simple(13.5f, theme::weight::regular, p.accent_text), 400)->size().x;
    float total = wq + 5 + wl;
    ui.horizontal([&](Ui& row) {
        row.set_width(content_width);
        row.set_item_spacing_x(5);
        // Texts of 195 in all, with the gap of 5, make 200; in a content width of 332 they start
        // 66 in. Texts too wide for the row start at its left edge.
        row.add_space(round_to_1_32(std::max((content_width - total) * 0.5f, 0.0f)));
        label(row, question, TextFormat::simple(13.5f, theme::weight::regular, p.text_muted));
        if (link_label(row, link, 13.5f, p.accent_text))
            switch_sign_up_screen(app, show_sign_up);
    });
}

void auth_error_box(Ui& ui, std::string_view text)
{
    auto const& p = theme::active_palette();
    Frame::none()
        .with_fill(p.danger_soft)
        .with_rounding(CornerRadii::same(8))
        .with_inner_margin({ 12, 12, 9, 9 })
        .show(ui, [&](Ui& box) {
            // Makes the box span the form even when the message is short.
            box.set_width(box.available_width());
            label_wrapped(box, text, TextFormat::simple(13.5f, theme::weight::regular, p.danger));
        });
}

void or_divider(Ui& ui, float content_width)
{
    auto const& p = theme::active_palette();
    ui.horizontal([&](Ui& row) {
        row.set_width(content_width);
        auto format = TextFormat::simple(12, theme::weight::regular, p.text_muted);
        float tw = row.ctx().layout_simple("or", format, 400)->size().x;
        // The row holds line, word and line, so two item gaps are taken off: a content width of
        // 332, a word of 14 and a spacing of 8 leave 151 for each line. A row too narrow gives
        // lines of length 0.
        float side = std::max((content_width - tw - 2 * row.item_spacing().x) * 0.5f, 0.0f);
        auto line = [&] {
            auto [rect, response] = row.allocate_exact_size({ side, 14 }, Sense::hover());
            row.painter().hline(rect.left(), rect.right(), rect.center().y, Stroke { 1, p.border });
        };
        line();
        label(row, "or", format);
        line();
    });
}

void auth_button(app::App& app, Ui& ui, float width, std::string_view text)
{
    auto const& p = theme::active_palette();
    Id id = ui.make_id("auth-button", text);
    Rect rect = ui.allocate_space({ width, 48 });
    // Sensed before painting, because the hover state picks the colours.
    Response sensed = ui.interact(rect, id, Sense::click_only());
    // Only the painting is skipped when the button is scrolled out of view; its space and its
    // click handling stay.
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        bool hovered = sensed.hovered;
        painter.rect(rect, CornerRadii::same(12), hovered ? p.control_hover : p.control,
            Stroke { 1, hovered ? p.border_strong : p.border });
        auto galley = ui.ctx().layout_simple(text, TextFormat::simple(15, theme::weight::regular, p.text), 600);
        float tw = galley->size().x;
        Vec2 c = rect.center();
        // The mark is 20 wide with a gap of 12, so text of 150 makes a group of 182 that starts 91
        // left of the centre.
        float left = c.x - (tw + 32) / 2;
        paint_google_mark(painter, Rect::from_min_max({ left, c.y - 10 }, { left + 20, c.y + 10 }));
        painter.galley({ left + 32, c.y - galley->size().y / 2 }, galley);
    }
    sensed.on_hover_cursor(Cursor::PointingHand);
    if (sensed.clicked) {
        app.start_browser_sign_in(app.gui());
        ui.ctx().request_repaint();
    }
}

// Draws a ring of four coloured arcs and a bar, scaled to the shorter side of the rect. The radius
// of 0.39 and half the stroke, 0.095, reach 0.485 of the side, so the ring stays inside the rect.
void paint_google_mark(Painter& painter, Rect rect)
{
    Vec2 c = rect.center();
    float side = std::min(rect.width(), rect.height());
    float r = 0.39f * side;
    float sw = 0.19f * side;
    if (sw <= 0)
        return;
    struct Arc {
        float from;
        float to;
        Color colour;
    };
    // Degrees from the right-hand side, turning clockwise because y grows downwards. The first arc
    // runs on to 409, which is 49, so that it can be stepped through without a wrap at 360.
    // Nothing covers 312 to 349, the opening at the upper right.
    constexpr std::array<Arc, 4> arcs { {
        { 349, 409, Color::rgb(66, 133, 244) },
        { 49, 153, Color::rgb(52, 168, 83) },
        { 153, 207, Color::rgb(251, 188, 5) },
        { 207, 312, Color::rgb(234, 67, 53) },
    } };
    std::array<Vec2, 25> points;
    for (auto const& arc : arcs) {
        // 25 points make 24 steps, and the first and last fall exactly on the arc's ends, so
        // neighbouring arcs meet. The 60 degrees of the first arc go in steps of 2.5.
        for (int i = 0; i < 25; ++i) {
            float degrees = arc.from + i * (arc.to - arc.from) / 24;
            float theta = degrees * std::numbers::pi_v<float> / 180;
            points[i] = { c.x + r * std::cos(theta), c.y + r * std::sin(theta) };
        }
        painter.line(points, Stroke { sw, arc.colour });
    }
    // The bar runs from the centre to the ring's outer edge, as thick as the ring and in the
    // colour of the arc it joins.
    painter.rect_filled(Rect::from_min_max({ c.x, c.y - sw / 2 }, { c.x + r + sw / 2, c.y + sw / 2 }), CornerRadii {},
        Color::rgb(66, 133, 244));
}

bool auth_main_button(Ui& ui, std::string_view label, float width, bool enabled)
{
    Response button = kit::primary_button(ui, kit::no_icon, label, 48, kit::Width::Fixed, width,
        enabled ? kit::Enabled::Yes : kit::Enabled::No);
    // The action changes what the form shows: the next frame shows it.
    if (button.clicked)
        ui.ctx().request_repaint();
    // Tests enabled again, so a disabled button cannot submit the form whatever the response says.
    return button.clicked && enabled;
}

void provider_sign_in(app::App& app, Ui& ui, float width, std::string_view label)
{
    ui.add_space(16);
    or_divider(ui, width);
    ui.add_space(16);
    auth_button(app, ui, width, label);
}

void username_hint_line(Ui& ui, std::optional<std::string> const& hint, bool ok)
{
    auto const& p = theme::active_palette();
    // Without a hint a single space is drawn, which keeps the line's height, so the form does not
    // jump when a hint comes or goes.
    bool has_text = hint && !hint->empty();
    Color colour = hint && ok ? p.success : p.danger;
    label(ui, has_text ? std::string_view(*hint) : std::string_view(" "),
        TextFormat::simple(12.5f, theme::weight::regular, colour));
}

void move_focus(Ui& ui, std::string_view id)
{
    // The id is built just as in auth_field, so the string must be the one given to that field.
    ui.ctx().request_focus(Id::make(id));
    // Until the field has been drawn with the focus it cannot tell that it
    // gives it up, so a quick second Enter must find it drawn.
    ui.ctx().request_repaint();
}

bool submitted_by_enter(Ui& ui, Response const& field)
{
    // Both halves are needed: a click elsewhere also takes the focus away, and an Enter alone may
    // belong to another field.
    bool submitted = field.lost_focus && ui.input().key_pressed(Key::Enter);
    if (submitted)
        ui.ctx().request_repaint();
    return submitted;
}

Response auth_field(Ui& ui, std::string_view id, std::string& text, std::string_view hint, Masked masked,
    std::uint32_t char_limit)
{
    kit::TextFieldOptions options;
    options.height = 46;
    options.corner_radius = 12;
    options.password = masked == Masked::Yes;
    options.char_limit = char_limit;
    // One string serves as the GUI id and the test id. The GUI id does not depend on the parent,
    // which lets move_focus find the field from anywhere.
    return kit::text_field(ui, Id::make(id), text, hint, options).test_id(id);
}

}

/*
 * Shows the card about one person while app.account.profile_card is set. On each pass card_facts
 * gathers what the App knows, card_rect finds the place, and card_window paints the frame around
 * card_contents. Clicks are not carried out while drawing: they are stored in `chosen`, and
 * run_card_action acts on them afterwards, because an action may clear the very slot the contents
 * read from. The drawn height is kept for placing the card on the next pass.
 */
#include "views/root/profile_card.h"

#include "app/people_rows.h"
#include "ui/core/area.h"
#include "ui/core/ctx_helpers.h"
#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/wordmark.h"
#include "views/dialogs/dialog_slots.h"
#include "views/root/app_pictures.h"
#include "views/root/app_rect.h"

#include <fmt/format.h>

#include <algorithm>

namespace card {

using namespace ui;
using icons::Icon;

namespace {

// The match is exact, so another spelling or case of a role does not count as admin.
bool is_admin_role(std::string_view role) { return role == "admin" || role == "superadmin"; }

// One id for all people: a newly opened card is first placed with the height of the card shown
// before it.
Id card_size_id() { return Id::make("profile-card-size"); }

// The two soft glows of the header band, clipped to it.
void header_glows(Painter& painter, Rect band)
{
    auto const& p = theme::active_palette();
    Painter clipped = painter.with_clip_rect(painter.clip_rect().intersect(band));
    Color left = p.accent_text.scaled(0.022f);
    Color right = Color::premultiplied(0x00, 0x02, 0x03, 0x03);
    // Twelve faint circles lie on top of each other, with radii from 44 down to 6.6. The centre is
    // covered by all of them and the rim by one, which makes the soft falloff.
    for (int j = 0; j < 12; ++j) {
        float r = 44 - 3.4f * static_cast<float>(j);
        clipped.circle_filled({ band.left() + 50, band.top() + 30 }, r, left);
        clipped.circle_filled({ band.right() - 50, band.top() + 30 }, r, right);
    }
}

// Knows just two looks, so anything but Online reads "Offline"; card_contents therefore leaves the
// line out when the presence is None.
void presence_line(Ui& ui, Presence presence)
{
    auto const& p = theme::active_palette();
    auto [strip, _] = ui.allocate_exact_size({ ui.available_width(), 16 }, Sense::hover());
    bool online = presence == Presence::Online;
    Color colour = online ? p.success : p.text_muted;
    Vec2 dot { strip.left() + 3.5f, strip.center().y };
    auto& painter = ui.painter();
    if (online)
        painter.circle_filled(dot, 6.5f, p.success_soft);
    painter.circle_filled(dot, 3.5f, colour);
    auto text = kit::text_galley(ui.ctx(), online ? "Online" : "Offline", 12.2f, theme::weight::regular, colour);
    painter.galley({ strip.left() + 13, strip.center().y - text->size().y / 2 }, text);
}

void loading_strip(Ui& ui, float width)
{
    auto [strip, _] = ui.allocate_exact_size({ width, 40 }, Sense::hover());
    paint_spinner(ui.painter(), Rect::from_center_size(strip.center(), { 18, 18 }), theme::active_palette().text_muted,
        ui.ctx().time());
    // The spinner turns while the person's record is on its way.
    ui.ctx().request_repaint_after(1.0 / 30);
}

// An icon and a text side by side, centred in `rect`: the icon's centre
// `icon_centre` and the text `text_left` from the pair's left edge.
void icon_text_pair(Painter& painter, Context& ctx, Rect rect, Icon icon, float icon_side, std::string_view text,
    float size, std::uint16_t weight, Color colour, float icon_centre, float text_left)
{
    auto galley = kit::text_galley(ctx, text, size, weight, colour);
    // The pair is as wide as text_left plus the text. With text_left 25 and a text 61 wide that is
    // 86, so it starts 43 left of the centre.
    float left = rect.center().x - (galley->size().x + text_left) / 2;
    icons::paint_icon(painter, Rect::from_center_size({ left + icon_centre, rect.center().y }, { icon_side, icon_side }),
        icon, colour);
    painter.galley({ left + text_left, rect.center().y - galley->size().y / 2 }, galley);
}

}

// Works out once per pass what the card shows and allows, so the drawing code and the actions rest
// on the same answers. It changes nothing in the App.
CardFacts card_facts(app::App const& app, app::ProfileCard const& card)
{
    auto const& a = app.account;
    CardFacts facts;
    // A key that does not parse as an id becomes 0.
    facts.account_id = app::parse_db_id(card.key).value_or(0);
    facts.is_self = card.key == a.my_key;
    for (auto const& row : a.contacts) {
        if (row.user_id == facts.account_id) {
            facts.contact = row;
            break;
        }
    }
    bool accepted = facts.contact && facts.contact->status == "accepted";
    // An accepted contact is enough, even before can_message has been answered. Without one, a
    // missing answer means loading, and an answer of false means neither, which leads to the
    // contact request buttons.
    facts.may_message = card.can_message.value_or(false) || accepted;
    facts.loading = !card.can_message.has_value() && !accepted;

    // The presence the App holds: oneself, the contact row, the room's
    // member entry, then the people present in the open room.
    if (facts.is_self) {
        facts.presence = Presence::Online;
    } else if (facts.contact) {
        facts.presence = facts.contact->online ? Presence::Online : Presence::Offline;
    } else {
        auto member = std::find_if(
            a.room_members.begin(), a.room_members.end(), [&](auto const& m) { return m.id == facts.account_id; });
        if (member != a.room_members.end())
            facts.presence = member->online ? Presence::Online : Presence::Offline;
        else if (std::any_of(a.room_users.begin(), a.room_users.end(), [&](auto const& u) { return u.id == card.key; }))
            facts.presence = Presence::Online;
    }

    std::string shown = app.display_name_of(card.key);
    // An empty name, or one that merely repeats the key, falls back to the card's own name. The
    // card's name then appears as a second line just when it differs: shown as "Sam" with the card
    // name "samuel", both are seen.
    facts.title = shown.empty() || shown == card.key ? card.name : shown;
    if (!card.name.empty() && card.name != facts.title)
        facts.second_name = card.name;

    // Ownership is judged for the room open right now, so the same person can carry "Owner" in one
    // room and not in another. Without an open room there is no owner.
    auto room = app.conversation.open_chat.room_id();
    bool owner = false;
    if (room) {
        for (auto const& r : a.rooms) {
            if (r.id == *room && r.owner_id && *r.owner_id == facts.account_id)
                owner = true;
        }
    }
    // Owner goes before Admin, since there is room for one badge.
    if (owner)
        facts.badge = "Owner";
    else if (is_admin_role(card.role))
        facts.badge = "Admin";

    bool viewer_admin = a.me && a.me->role && is_admin_role(*a.me->role);
    bool present = std::any_of(a.room_users.begin(), a.room_users.end(), [&](auto const& u) { return u.id == card.key; });
    // Needs an admin as viewer, an open room and the person present in it, and never applies to
    // oneself. room_id is filled in here alone, so it has meaning just when may_kick is true.
    facts.may_kick = !facts.is_self && viewer_admin && room && present;
    if (facts.may_kick)
        facts.room_id = *room;
    return facts;
}

Rect card_rect(Rect anchor, Rect screen, bool narrow, float height)
{
    // In the narrow layout the card is a sheet across the bottom edge and the anchor plays no
    // part.
    if (narrow)
        return Rect::from_min_size({ screen.left(), screen.bottom() - height }, { screen.width(), height });
    float w = wide_card_width;
    // Prefers the right of the anchor with a gap of 10, if 10 also stays free at the screen's
    // edge, else goes to the left. Were the card 300 wide on a screen of 800, an anchor ending at
    // 500 would need 810, more than 790, so the card would go left.
    float x = anchor.right() + 10 + w <= screen.right() - 10 ? anchor.right() + 10 : anchor.left() - (w + 10);
    float min_x = screen.left() + 10;
    // std::clamp needs its upper bound to be no less than its lower one. On a screen smaller than
    // the card the max makes both equal, and the card keeps to the left margin.
    x = std::clamp(x, min_x, std::max(min_x, screen.right() - (w + 10)));
    float min_y = screen.top() + 10;
    // Starts 24 above the anchor's top and is pushed back inside the screen: at a screen height of
    // 600 and a card height of 300, an anchor at 500 gives 476, which becomes 290.
    float y = std::clamp(anchor.top() - 24, min_y, std::max(min_y, screen.bottom() - height - 10));
    return Rect::from_min_size({ x, y }, { w, height });
}

void profile_card(app::App& app, Context& ctx)
{
    if (!app.account.profile_card)
        return;
    // Refers into the slot, so it must not be used once the slot is reset below. The facts are a
    // separate object and stay usable.
    app::ProfileCard const& card = *app.account.profile_card;
    CardFacts facts = card_facts(app, card);
    // The height is known only after drawing, so this is the last measured one, or the default
    // when none is stored.
    float height = ctx::temp_get_f32(ctx, card_size_id()).value_or(default_card_height);
    Rect place = card_rect(to_ui_rect(card.anchor), ctx.screen_rect(), app.narrow, height);
    // The person's key is part of the id, so each card gets its own entrance. As t goes from 0 to
    // 1 the card fades in and rises by 6; at 0.5 it is still 3 too low.
    float t = ctx.animate_bool(Id::make("profile-card-in", card.key), true, 0.16f);
    place = place.translate({ 0, 6 * (1 - t) });

    std::optional<CardAction> chosen;
    Rect drawn = card_window(app, ctx, place, t, facts, chosen);

    ctx::temp_set_height(ctx, card_size_id(), drawn);
    // Tested against the rectangle really drawn, since `place` may still carry an older height.
    if (ctx::pressed_outside(ctx, drawn) || ctx::escape_pressed(ctx)) {
        app.account.profile_card.reset();
        ctx.request_repaint();
    }
    // Runs after the closing test, so the slot may already be empty; run_card_action allows for
    // that.
    if (chosen) {
        run_card_action(app, *chosen, facts);
        ctx.request_repaint();
    }
    if (t < 1)
        ctx.request_repaint_after(1.0 / 60);
}

// Returns the card as drawn, with its height taken from the contents instead of from `place`.
Rect card_window(app::App& app, Context& ctx, Rect place, float opacity, CardFacts const& facts,
    std::optional<CardAction>& chosen)
{
    auto const& p = theme::active_palette();
    float width = place.width();
    bool narrow = app.narrow;
    Rect card = place;
    Area(Id::make("profile-card")).fixed_pos(place.min).order(Order::Foreground).show(ctx, [&](Ui& ui) {
        ui.multiply_opacity(opacity);
        auto& painter = ui.painter();
        // Shadow, body and band lie under the contents, but the card's height is known only after
        // them. The slots hold their places in the paint order, from back to front, and are filled
        // further down.
        ShapeSlot shadow = painter.add_slot();
        ShapeSlot body = painter.add_slot();
        ShapeSlot band = painter.add_slot();
        // The band's place is known before the contents: its glows lie
        // above it and below them.
        Rect band_rect = Rect::from_min_size(place.min, { width, 64 });
        header_glows(painter, band_rect);

        ui.set_width(width);
        ui.set_item_spacing_y(0);
        // The avatar begins 28 below the top and is 72 high, so it reaches past the band's lower
        // edge at 64.
        ui.add_space(28);
        // Open down to the screen's bottom, as the contents decide how much of it they use; 18
        // stays free at each side.
        Rect content_room = Rect::from_min_max({ place.left() + 18, ui.cursor().y }, { place.right() - 18, ctx.screen_rect().bottom() });
        float bottom = ui.cursor().y;
        ui.allocate_ui_at_rect(content_room, [&](Ui& inner) {
            inner.set_item_spacing_y(0);
            card_contents(app, inner, facts, chosen);
            bottom = inner.min_rect().bottom();
        });
        // Adds 18 below the last item, the same margin as at the sides.
        card = Rect::from_min_max(place.min, { place.right(), bottom + 18 });

        // The narrow sheet meets the screen's bottom edge, so its lower corners stay square.
        CornerRadii radii = narrow ? CornerRadii { 16, 16, 0, 0 } : CornerRadii::same(16);
        painter.set_slot(shadow, RectShape { .rect = card.translate({ 0, 8 }), .radii = radii, .fill = p.shadow.scaled(0.7f), .blur = 26 });
        painter.set_slot(body, RectShape { .rect = card, .radii = radii, .fill = p.surface });
        painter.set_slot(band, RectShape { .rect = band_rect, .radii = CornerRadii { 16, 16, 0, 0 }, .fill = p.accent.scaled(0.42f) });
        painter.rect_stroke(card, radii, { 1, p.border_strong });
        // Claims the finished card for the area, including the bottom margin that the contents did
        // not take up.
        ui.allocate_rect(card, Sense::hover());
    });
    return card;
}

// Needs the profile card slot to be set. Draws from top to bottom and shows one main offer, tested
// in this order: edit for oneself, message, the spinner, then the contact request. A click is only
// noted in `chosen`.
void card_contents(app::App& app, Ui& ui, CardFacts const& facts, std::optional<CardAction>& chosen)
{
    auto const& p = theme::active_palette();
    app::ProfileCard const& card = *app.account.profile_card;
    float w = ui.available_width();

    auto [square, _] = ui.allocate_exact_size({ 72, 72 }, Sense::hover());
    auto& painter = ui.painter();
    // The avatar's radius is 36, so this circle of 40 leaves a rim of 4 in the card's colour
    // between the photo and the band.
    painter.circle_filled(square.center(), 40, p.surface);
    AppPictures pictures(app);
    std::optional<std::string_view> photo;
    if (card.photo_url)
        photo = *card.photo_url;
    kit::avatar(pictures, painter, square, card.key, facts.title, photo);
    if (facts.presence != Presence::None) {
        // Sits 7 in from the square's lower right corner; the larger circle behind it leaves a rim
        // of 3 around the dot.
        Vec2 dot = square.max - Vec2 { 7, 7 };
        painter.circle_filled(dot, 8, p.surface);
        painter.circle_filled(dot, 5, facts.presence == Presence::Online ? p.success : p.offline);
    }

    ui.add_space(10);
    name_row(ui, facts.title, facts.badge);
    if (facts.second_name) {
        ui.add_space(1);
        kit::elided_label(ui, *facts.second_name, 13, theme::weight::regular, p.text_secondary, w);
    }
    if (card.username && !card.username->empty()) {
        ui.add_space(2);
        kit::elided_label(ui, fmt::format("@{}", *card.username), 13.5f, theme::weight::regular, p.text_muted, w);
    }
    if (facts.presence != Presence::None) {
        ui.add_space(8);
        presence_line(ui, facts.presence);
    }
    if (facts.is_self) {
        ui.add_space(8);
        label(ui, "This is you", TextFormat::simple(12.5f, theme::weight::semibold, p.accent_text));
    }

    ui.add_space(16);
    if (facts.is_self) {
        if (kit::primary_button(ui, Icon::Edit, "Edit profile", 40, kit::Width::Fixed, w).clicked)
            chosen = action::EditProfile {};
    } else if (facts.may_message) {
        message_row(ui, w, chosen);
    } else if (facts.loading) {
        loading_strip(ui, w);
    } else {
        auto const* contact = facts.contact ? &*facts.contact : nullptr;
        bool pending = contact && contact->status == "pending";
        // An incoming request is tested first, so it can be accepted even if request_sent is set.
        // request_sent shows the pill right after a click, before a pending contact row exists.
        if (pending && contact->direction == "incoming") {
            if (kit::primary_button(ui, Icon::Check, "Accept request", 40, kit::Width::Fixed, w).clicked)
                chosen = action::AcceptRequest { contact->id };
        } else if ((pending && contact->direction == "outgoing") || card.request_sent) {
            request_sent_pill(ui, w);
        } else if (kit::primary_button(ui, Icon::UserPlus, "Add as contact", 40, kit::Width::Fixed, w).clicked) {
            chosen = action::AddContact {};
        }
        ui.add_space(6);
        label(ui, "You can message your contacts and the people in your private rooms.",
            TextFormat::simple(11.8f, theme::weight::regular, p.text_muted), { .wrap = true });
    }
    if (facts.may_kick) {
        ui.add_space(10);
        if (kick_button(ui, w))
            chosen = action::Kick {};
    }
}

// The badge keeps its full width and the title is shortened to fit.
void name_row(Ui& ui, std::string_view title, std::optional<std::string> const& badge)
{
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    float badge_width = 0;
    // Measured in the same font as role_badge draws: the text, 12 for the pill's padding and 8 for
    // the row's spacing. A badge text 40 wide takes 60, which leaves 204 of 264 for the title.
    if (badge)
        badge_width = kit::text_galley(ctx, *badge, 10.5f, theme::weight::bold, p.accent_text)->size().x + 12 + 8;
    float room = std::max(ui.available_width() - badge_width, 0.0f);
    ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(8);
        galley_label(row, kit::text_galley(ctx, kit::elide(ctx, title, 18, theme::weight::extra_bold, room), 18,
                              theme::weight::extra_bold, p.text));
        if (badge)
            role_badge(row, *badge);
    });
}

void role_badge(Ui& ui, std::string_view text)
{
    auto const& p = theme::active_palette();
    auto galley = kit::text_galley(ui.ctx(), text, 10.5f, theme::weight::bold, p.accent_text);
    // The padding of 12 must agree with the one counted in name_row, or the title gets too much or
    // too little room.
    auto [pill, _] = ui.allocate_exact_size({ galley->size().x + 12, 17 }, Sense::hover());
    ui.painter().rect_filled(pill, 6, p.accent_faint);
    ui.painter().rect_stroke(pill, 6, { 1, p.accent_soft });
    ui.painter().galley(pill.center() - galley->size() / 2, galley);
}

void message_row(Ui& ui, float width, std::optional<CardAction>& chosen)
{
    ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(8);
        // The 52 taken off are the call button's 44 and the spacing of 8: a width of 264 gives 212
        // for "Message".
        if (kit::primary_button(row, Icon::Message, "Message", 40, kit::Width::Fixed, width - 52).clicked)
            chosen = action::Message {};
        if (icon_button(row, { 44, 40 }, Icon::Phone))
            chosen = action::VoiceCall {};
    });
}

bool icon_button(Ui& ui, Vec2 size, Icon icon)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size(size, Sense::click_only());
    // The tooltip is fixed whatever icon is passed in, so a use for something other than calls
    // needs its own text.
    response.on_hover_text("Voice call");
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    ui.painter().rect_filled(rect, 12, response.hovered ? p.control_hover : p.control);
    ui.painter().rect_stroke(rect, 12, { 1, p.border });
    icons::paint_icon(ui.painter(), Rect::from_center_size(rect.center(), { 17, 17 }), icon, p.text);
    return response.clicked;
}

// Looks like a faded button but senses hover only, so it cannot be clicked.
void request_sent_pill(Ui& ui, float width)
{
    auto const& p = theme::active_palette();
    auto [rect, _] = ui.allocate_exact_size({ width, 40 }, Sense::hover());
    ui.painter().rect_filled(rect, 12, p.control.scaled(0.7f));
    ui.painter().rect_stroke(rect, 12, { 1, p.border.scaled(0.7f) });
    // A 17 wide icon centred at 8.5 ends at 17, and the text at 25 leaves a gap of 8. kick_button
    // gets the same gap from 15, 7.5 and 23.
    icon_text_pair(ui.painter(), ui.ctx(), rect, Icon::Check, 17, "Request sent", 14, theme::weight::semibold,
        p.text.scaled(0.7f), 8.5f, 25);
}

bool kick_button(Ui& ui, float width)
{
    auto const& p = theme::active_palette();
    auto [rect, response] = ui.allocate_exact_size({ width, 36 }, Sense::click_only());
    Color content = p.text_muted;
    // At rest the button is just an outline in muted colour; the danger colours appear under the
    // pointer.
    if (response.hovered) {
        response.on_hover_cursor(Cursor::PointingHand);
        ui.painter().rect_filled(rect, 12, p.danger_soft);
        content = p.danger;
    } else {
        ui.painter().rect_stroke(rect, 12, { 1, p.border });
    }
    icon_text_pair(ui.painter(), ui.ctx(), rect, Icon::Kick, 15, "Kick", 13, theme::weight::regular, content, 7.5f, 23);
    return response.clicked;
}

void run_card_action(app::App& app, CardAction const& chosen, CardFacts const& facts)
{
    auto& slot = app.account.profile_card;
    // Copied before any branch resets the slot, which would destroy the strings. If the card was
    // closed in the same pass, key and name come from the facts instead.
    std::string key = slot ? slot->key : records::account_user_key(facts.account_id);
    std::string name = slot ? slot->name : facts.title;
    std::visit(
        [&](auto const& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, action::Message>) {
                slot.reset();
                app.open_private_chat(key);
                // The narrow layout leaves the composer without focus.
                if (!app.narrow)
                    app.conversation.focus_composer = true;
            } else if constexpr (std::is_same_v<A, action::VoiceCall>) {
                slot.reset();
                app.start_call(key, app.gui());
            } else if constexpr (std::is_same_v<A, action::AddContact>) {
                // The card stays open here, and the mark on the slot turns the button into the
                // "Request sent" pill on the next pass.
                app.send_rest(net::rest::RequestContactById { facts.account_id, name });
                if (slot)
                    slot->request_sent = true;
            } else if constexpr (std::is_same_v<A, action::AcceptRequest>) {
                // Neither closes the card nor marks it: the button stays until the contact row is
                // no longer pending.
                app.send_rest(net::rest::AcceptContact { a.contact_id });
            } else if constexpr (std::is_same_v<A, action::EditProfile>) {
                slot.reset();
                app.open_settings_page();
            } else if constexpr (std::is_same_v<A, action::Kick>) {
                slot.reset();
                // Asks for confirmation instead of kicking at once. The permission is tested again
                // because room_id is filled in only together with it.
                if (facts.may_kick)
                    app.account.pending_confirm = app::confirm::KickMember { facts.title, facts.room_id, facts.account_id };
            }
        },
        chosen);
}

}

namespace ui {

void profile_card(app::App& app, Context& ctx) { card::profile_card(app, ctx); }

}

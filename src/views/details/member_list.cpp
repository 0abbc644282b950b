// The member list of the room details, through the virtual list: only the
// rows in view are laid out, and the sorted rows are kept until what they
// are made of changes.

#include "views/details/member_list.h"

#include "app/text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/virtual_list.h"
#include "ui/kit/avatar.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/pills.h"
#include "ui/kit/wordmark.h"
#include "views/root/app_pictures.h"
#include "views/root/app_rect.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <numeric>

namespace ui {

using icons::Icon;

namespace {

// The single entry that member_rows keeps in the context's memory. `filled` says whether the rows
// were ever built: the fingerprint is a hash, so no value of it, 0 included, could be set aside to
// mean "empty".
struct CachedRows {
    std::uint64_t fingerprint { 0 };
    bool filled { false };
    MemberRows rows;
};

// Folds one value into the running hash. The shifted copies of `h` make the result depend on the
// order of the values, so two members trading places normally changes it. The sums may overflow,
// which simply wraps for unsigned numbers.
void mix(std::uint64_t& h, std::uint64_t value) { h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }
void mix_text(std::uint64_t& h, std::string_view text) { mix(h, std::hash<std::string_view> {}(text)); }
// Whether there is a text is mixed in before the text itself, so that an absent role and an empty
// one do not feed the same values into the hash.
void mix_optional(std::uint64_t& h, std::optional<std::string> const& text)
{
    mix(h, text.has_value());
    if (text)
        mix_text(h, *text);
}

// Everything the rows are built from: the members, the names the App
// knows (contacts and conversations), the room's owner and one's own key.
std::uint64_t rows_fingerprint(app::App const& app)
{
    // This runs on each call of member_rows and walks the lists once, which avoids the building,
    // lower-casing and sorting of the rows. Whatever else the rows come to be made of must be
    // mixed in here too, or member_rows keeps handing out the old rows after it changes.
    auto const& a = app.account;
    std::uint64_t h = a.room_members.size();
    for (auto const& m : a.room_members) {
        // The step through 32 unsigned bits keeps a negative id from being sign-extended: -1 is
        // mixed in as 4294967295 and not as 64 set bits.
        mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(m.id)));
        mix_text(h, m.name);
        mix_optional(h, m.role);
        mix_optional(h, m.photo_url);
        mix_optional(h, m.username);
        // Presence is the first sort key as well as a dot on the avatar, so a member coming online
        // has to lead to a new sort.
        mix(h, m.online);
    }
    for (auto const& c : a.contacts) {
        mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.user_id)));
        mix_text(h, c.status);
        mix_optional(h, c.nickname);
    }
    for (auto const& c : a.conversations) {
        mix_text(h, c.peer_id);
        mix_text(h, c.peer_name);
    }
    // Of all rooms only the open one counts, by its id and its owner. Without an open room this
    // part adds nothing to the hash.
    if (auto room = app.conversation.open_chat.room_id()) {
        mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(*room)));
        for (auto const& r : a.rooms) {
            if (r.id == *room && r.owner_id)
                mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(*r.owner_id)));
        }
    }
    mix_text(h, a.my_key);
    return h;
}

enum class MemberClickKind : std::uint8_t {
    OpenCard,
    ToggleMute,
};

// What a row reports to member_list. `index` points into the span being drawn, so it holds only
// for that call; `anchor` is the avatar's rectangle and stays empty for ToggleMute, which opens
// nothing.
struct MemberClick {
    MemberClickKind kind { MemberClickKind::OpenCard };
    std::size_t index { 0 };
    Rect anchor;
};

void badge_pill(Painter& painter, Context& ctx, Rect pill, std::string_view text)
{
    auto const& p = theme::active_palette();
    painter.rect_filled(pill, 6, p.accent_faint);
    painter.rect_stroke(pill, 6, { 1, p.accent_soft });
    auto galley = kit::text_galley(ctx, text, 10.5f, theme::weight::bold, p.accent_text);
    painter.galley(pill.center() - galley->size() / 2, galley);
}

// Handles and draws one row at the cursor and returns its click, if any. The pointer is dealt with
// first, because the colours, the mute button and the width left for the name depend on it.
// Nothing is done to the App's lists here; member_list acts on the click later.
std::optional<MemberClick> member_row(app::App& app, Ui& ui, app::MemberRow const& row, std::size_t index, bool own)
{
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    Rect rect = Rect::from_min_size(ui.cursor(), { ui.available_width(), member_row_height });
    // The widget ids come from the member's id and not from the row's index, so they stay with the
    // member when the list is sorted anew.
    Response response = ui.interact(rect, ui.make_id("member-row", row.id), Sense::click_only());
    std::string key = records::account_user_key(row.id);
    bool muted = app.account.muted_users.contains(key);
    // Either flag is enough. The mute button's visibility hangs on this value, so it has to stay
    // true while the pointer moves from the row onto the button, or the button would vanish
    // beneath it.
    bool under_pointer = response.hovered || response.contains_pointer;
    bool mute_shown = mute_button_shows(own, muted, under_pointer, app.narrow) == MuteButton::Shown;

    std::optional<MemberClick> click;
    float middle = rect.center().y;
    Rect avatar = Rect::from_min_size({ rect.left() + 8, middle - 17 }, { 34, 34 });
    Response mute;
    if (mute_shown) {
        Rect button = Rect::from_center_size({ rect.right() - 22, middle }, { 30, 30 });
        mute = ui.interact(button, ui.make_id("mute-member", row.id), Sense::click_only());
        mute.test_id(fmt::format("mute-member-{}", row.id)).on_hover_text(muted ? "Unmute" : "Mute");
        if (mute.hovered)
            mute.on_hover_cursor(Cursor::PointingHand);
        if (mute.clicked)
            click = MemberClick { MemberClickKind::ToggleMute, index, {} };
        // Only the row's background uses the value from here on; whether the button shows was
        // settled above and does not change within the frame.
        under_pointer = under_pointer || mute.hovered || mute.contains_pointer;
    }
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    // The mute button lies inside the row, so a click on it may count for both. The mute click was
    // stored first and wins, which keeps the profile card from opening as well.
    if (response.clicked && !click)
        click = MemberClick { MemberClickKind::OpenCard, index, avatar };
    response.test_id(fmt::format("member-{}", row.id));

    // Only the painting is skipped for a row out of sight. The clicks above and the space taken
    // below are handled in any case, so the layout does not depend on visibility.
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        if (under_pointer)
            painter.rect_filled(rect, 12, p.control);
        AppPictures pictures(app);
        std::optional<std::string_view> photo;
        if (row.photo_url)
            photo = *row.photo_url;
        kit::avatar(pictures, painter, avatar, key, row.name, photo);
        kit::presence_dot(painter, avatar, row.online ? kit::Presence::Online : kit::Presence::Offline);

        if (mute_shown) {
            Rect button = mute.rect;
            Color icon = p.text_muted;
            // Being muted outranks hovering: a muted member's button keeps the danger colours
            // under the pointer too.
            if (muted) {
                painter.rect_filled(button, 8, p.danger_soft);
                icon = p.danger;
            } else if (mute.hovered) {
                painter.rect_filled(button, 8, p.control_hover);
                icon = p.text;
            }
            icons::paint_icon(painter, Rect::from_center_size(button.center(), { 16, 16 }), Icon::Mute, icon);
        }

        float left = rect.left() + 53;
        // The button reaches from 37 to 7 left of the row's right edge (centre 22, width 30), so
        // ending the text at 43 leaves 6 between them. Without a button the text may run to the
        // usual margin of 8.
        float right = rect.right() - (mute_shown ? 43 : 8);
        float width = std::max(right - left, 0.0f);
        bool second_line = row.badge || !row.username_label.empty();
        Color name_colour = row.online ? p.text : p.text_secondary;
        auto name = kit::text_galley(ctx, kit::elide(ctx, row.name, 14.5f, theme::weight::medium, width), 14.5f,
            theme::weight::medium, name_colour);
        float name_y = second_line ? middle - 9 : middle;
        painter.galley({ left, name_y - name->size().y / 2 }, name);

        float x = left;
        if (row.badge) {
            // The badge is measured first, with the same font as in badge_pill, since the pill is
            // sized to its text with 6 on either side. A text 40 wide gives a pill of 52, and the
            // username then starts 58 from `left`.
            float text_width = kit::text_galley(ctx, *row.badge, 10.5f, theme::weight::bold, p.accent_text)->size().x;
            Rect pill = Rect::from_min_size({ left, middle + 10 - 8.5f }, { text_width + 12, 17 });
            badge_pill(painter, ctx, pill, *row.badge);
            x = pill.right() + 6;
        }
        // The username gets what the badge leaves over and is dropped when that is nothing.
        if (!row.username_label.empty() && right - x > 0) {
            auto user = kit::text_galley(ctx, kit::elide(ctx, row.username_label, 12.5f, theme::weight::regular, right - x),
                12.5f, theme::weight::regular, p.text_muted);
            painter.galley({ x, middle + 10 - user->size().y / 2 }, user);
        }
    }
    ui.allocate_rect(rect, Sense::hover());
    ui.add_space(member_row_gap);
    return click;
}

}

// Sorts a list of indices instead of the rows, so that `rows` and `lowered` keep matching
// positions while the comparisons run. The rows are moved once, at the end.
void sort_member_rows(std::vector<app::MemberRow>& rows)
{
    // The lower-cased names are made once, not in every comparison.
    std::vector<std::string> lowered;
    lowered.reserve(rows.size());
    for (auto const& row : rows)
        lowered.push_back(app::lower_case(row.name));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    // Online "bo", offline "Al" and online "Ann" come out as Ann, bo, Al. Equal names with equal
    // presence compare as neither less, and the stable sort leaves them in the order they came in.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rows[a].online != rows[b].online)
            return rows[a].online;
        return lowered[a] < lowered[b];
    });
    std::vector<app::MemberRow> sorted;
    sorted.reserve(rows.size());
    // Each index occurs exactly once in `order`, so no row is read after it was moved from.
    for (auto i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

// Returns a reference into the context's memory. The rows behind it are replaced when a later call
// finds another fingerprint, so a caller should not keep references to single rows across calls.
MemberRows const& member_rows(app::App const& app, Context& ctx)
{
    auto& cached = ctx.memory().get_or_insert<CachedRows>(Id::make("member-rows"));
    std::uint64_t fingerprint = rows_fingerprint(app);
    if (!cached.filled || cached.fingerprint != fingerprint) {
        cached.rows.rows = app.member_rows();
        sort_member_rows(cached.rows.rows);
        cached.rows.online = static_cast<std::size_t>(
            std::count_if(cached.rows.rows.begin(), cached.rows.rows.end(), [](auto const& r) { return r.online; }));
        cached.fingerprint = fingerprint;
        cached.filled = true;
    }
    return cached.rows;
}

// One's own row is decided first, so neither a muted state nor the narrow layout can bring up a
// button there.
MuteButton mute_button_shows(bool own_row, bool muted, bool row_under_pointer, bool narrow)
{
    if (own_row)
        return MuteButton::Hidden;
    return muted || row_under_pointer || narrow ? MuteButton::Shown : MuteButton::Hidden;
}

void member_list(std::span<app::MemberRow const> rows, app::App& app, Ui& ui, float max_height)
{
    // When one's own key does not parse as an id, `own` is empty and no row is treated as one's
    // own.
    auto own = app::parse_db_id(app.account.my_key);
    // The height all rows need, such as 168 for three rows of 54 + 2. Capping the list at it keeps
    // a short list from taking up the whole `max_height`.
    float content = rows.empty() ? 0 : rows.size() * (member_row_height + member_row_gap);
    std::optional<MemberClick> click;
    VirtualList(ui.make_id("members"))
        .estimated_row_height(member_row_height + member_row_gap)
        .max_height(std::min(max_height, content))
        .show(
            ui, rows.size(), [&](std::size_t i) { return RowId { Id::make("member", rows[i].id), 0 }; },
            [&](Ui& row, std::size_t i) {
                // The row adds its own gap, so further item spacing would make it taller than the
                // estimate given above.
                row.set_item_spacing_y(0);
                // The same callback can run in a measuring pass. A click seen there is ignored, so
                // only the real pass can set off an action.
                bool measuring = row.ctx().is_measuring();
                auto clicked = member_row(app, row, rows[i], i, own && *own == rows[i].id);
                if (clicked && !measuring)
                    click = clicked;
            });
    if (!click)
        return;
    // Acted on after the list is drawn; the rows are copies held by the
    // caller, so the App may change its lists now.
    app::MemberRow const& row = rows[click->index];
    // The same key that member_row looks up in `muted_users`, so the toggle changes the very state
    // the row shows.
    std::string key = records::account_user_key(row.id);
    if (click->kind == MemberClickKind::ToggleMute) {
        app.toggle_mute(key);
    } else {
        // The card gets the role as stored with the member, not the row's badge. It stays empty
        // when the member has none or is not in the list.
        std::string role;
        for (auto const& m : app.account.room_members) {
            if (m.id == row.id) {
                role = m.role.value_or("");
                break;
            }
        }
        app.open_profile_card(key, to_app_rect(click->anchor), row.name, row.photo_url, role);
    }
    // This frame was drawn before the action, so another one is needed to show its effect.
    ui.ctx().request_repaint();
}

}

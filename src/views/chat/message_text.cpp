// The part of a message that carries its text: the bubble with rich text,
// the large emoji of a one-to-three emoji message, the placeholder of a
// deleted message, or the edit box while the user edits it.

#include "views/chat/message_edit.h"
#include "views/chat/message_view.h"

#include "ui/core/paint/meshes.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"
#include "ui/rich/rich_layout.h"
#include "ui/rich/rich_paint.h"
#include "ui/rich/split_runs.h"
#include "views/root/app_pictures.h"

#include <algorithm>
#include <cctype>
#include <variant>

namespace chat {

namespace {

using ui::Color;
using ui::Rect;
using ui::Vec2;

// Sizes the placeholder from its laid-out text: 26 px wider than the galley and 38 px high, with
// the text centred in it. The result reports no click whatever the pointer does, so a deleted
// message does not act as a clickable bubble.
BubbleResult deleted_box(ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    ui::TextFormat format { .size = 14.5f, .weight = 400, .italic = true, .color = p.text_muted };
    auto galley = ui.ctx().layout_simple("Message deleted", format);
    auto [rect, response] = ui.allocate_exact_size({ galley->size().x + 26, 38 }, ui::Sense::hover());
    // Half a pixel inward, the 1 px stroke centred on this outline stays inside the allocated
    // rectangle.
    Rect r = rect.shrink(0.5f);
    std::vector<Vec2> outline { r.min, { r.max.x, r.min.y }, r.max, { r.min.x, r.max.y } };
    ui.painter().dashed_path(outline, true, ui::Stroke { 1, p.border_strong }, 4, 3);
    ui.painter().galley(rect.center() - galley->size() / 2, galley);
    return { rect, false };
}

// Gives each emoji a 50 px wide cell, so count must equal the number of emoji runs; message_text
// passes what large_emoji_count returned. Three emoji take 150 by 52 px, with 48 px pictures
// starting at x offsets 0, 50 and 100.
BubbleResult large_emoji(ui::Ui& ui, ui::PictureSource& pictures, std::string_view text, rich::Runs const& runs, std::size_t count)
{
    auto [rect, response] = ui.allocate_exact_size({ 50.0f * static_cast<float>(count), 52 }, ui::Sense::click_only());
    // Counts emoji rather than runs, so white space between two emoji does not leave an empty
    // cell.
    std::size_t j = 0;
    for (auto const& run : runs) {
        auto const* emoji = std::get_if<rich::Run::Emoji>(&run.value);
        if (!emoji)
            continue;
        Rect cell = Rect::from_min_size({ rect.min.x + 50.0f * static_cast<float>(j), rect.min.y + 2 }, { 48, 48 });
        rich::paint_emoji_image(pictures, ui.painter(), cell, emoji->code);
        ++j;
    }
    response.labelled(text);
    return { rect, response.clicked };
}

// Splitting a text into runs and building its layout job take time that
// grows with the text. For long texts the last few layouts are kept, so a
// message of a megabyte costs about what a short one does while in view.
constexpr std::size_t long_text = 4096;
// Also the capacity reserved in kept_layout, which is why adding an entry there does not move the
// others.
constexpr std::size_t kept_layouts = 8;

// One remembered layout. The fields from text to edited are the key it is looked up by, layout is
// the result, and used is the clock value of its last use. kept_layout fills it by position, so
// the field order matters.
struct KeptLayout {
    std::string text;
    std::vector<std::string> names;
    std::string own_name;
    float wrap { 0 };
    rich::RichStyle style;
    std::optional<Color> edited;
    rich::RichLayout layout;
    std::uint64_t used { 0 };
};

// Kept in the context's memory between frames. The clock goes up by one per lookup, so the entry
// with the smallest used value is the one unused for longest.
struct KeptLayouts {
    std::vector<KeptLayout> entries;
    std::uint64_t clock { 0 };
};

// Decides whether a kept layout may stand in for a new one. A style field that affects the layout
// but is not compared here would let an outdated layout be reused.
bool same_style(rich::RichStyle const& a, rich::RichStyle const& b)
{
    return a.size == b.size && a.text_colour == b.text_colour && a.link_colour == b.link_colour
        && a.mention_colour == b.mention_colour && a.mention_fill == b.mention_fill;
}

// The layout of a long text that is not an emoji-only message, from the
// kept ones when the same text was laid out the same way; valid until the
// next call.
rich::RichLayout const* kept_layout(ui::Ui& ui, app::TimelineMessage const& message, MessageContext const& context,
    rich::RichStyle const& style, float wrap, std::optional<Color> edited)
{
    auto& kept = ui.ctx().memory().get_or_insert<KeptLayouts>(ui::Id::make("long-message-layouts"));
    ++kept.clock;
    kept.entries.reserve(kept_layouts);
    for (auto& entry : kept.entries) {
        // The short comparisons come first and the message text last, so a mismatch in width or
        // style is found before a long text is compared.
        if (entry.wrap == wrap && entry.edited == edited && same_style(entry.style, style) && entry.own_name == context.own_name
            && entry.names == context.mention_names && entry.text == message.text) {
            entry.used = kept.clock;
            return &entry.layout;
        }
    }
    auto runs = rich::split_runs(message.text, context.mention_names, context.own_name);
    // A long text can still be emoji-only, for example two emoji and 5000 spaces. Nothing is kept
    // for it; the null result sends message_text to split it again and draw the large emoji.
    if (large_emoji_count(runs))
        return nullptr;
    KeptLayout entry { message.text, context.mention_names, context.own_name, wrap, style, edited,
        rich::layout_runs(ui, runs, style, wrap, edited), kept.clock };
    if (kept.entries.size() < kept_layouts)
        return &kept.entries.emplace_back(std::move(entry)).layout;
    // All eight places are taken, so the least recently used entry is overwritten in place. A
    // pointer returned earlier for that entry would now show another message's layout.
    auto oldest = std::min_element(kept.entries.begin(), kept.entries.end(),
        [](auto const& a, auto const& b) { return a.used < b.used; });
    *oldest = std::move(entry);
    return &oldest->layout;
}

}

// Gives up with 0 at the first run that is neither an emoji nor white space. Two emoji with a
// space between them give 2; four emoji give 0, as does an empty list of runs.
std::size_t large_emoji_count(rich::Runs const& runs)
{
    std::size_t emoji = 0;
    for (auto const& run : runs) {
        if (std::holds_alternative<rich::Run::Emoji>(run.value)) {
            ++emoji;
            continue;
        }
        auto const* text = std::get_if<rich::Run::Text>(&run.value);
        if (!text)
            return 0;
        // The lambda takes unsigned char because std::isspace is undefined for negative values,
        // which the bytes of non-ASCII text can be where char is signed.
        if (!std::all_of(text->text.begin(), text->text.end(), [](unsigned char c) { return std::isspace(c); }))
            return 0;
    }
    return emoji <= 3 ? emoji : 0;
}

// The message that starts a group gets one tight 4 px corner at the top, on the right for the
// user's own and on the left for others. Continuing messages keep 16 px all round.
ui::CornerRadii bubble_radii(bool mine, GroupPlace place)
{
    auto radii = ui::CornerRadii::same(16);
    if (place == GroupPlace::Starts)
        (mine ? radii.ne : radii.nw) = 4;
    return radii;
}

// Picks one form in a fixed order: deleted, being edited, large emoji, then the bubble. A deleted
// message therefore shows its placeholder even while it is the one being edited.
BubbleResult message_text(app::App& app, ui::Ui& ui, app::TimelineMessage const& message,
    MessageContext const& context, GroupPlace place, float max_width)
{
    if (message.deleted)
        return deleted_box(ui);
    if (app.conversation.editing && app.conversation.editing->message_id == message.id)
        return message_edit_bubble(app, ui, message, place, max_width);

    ui::AppPictures pictures(app);
    auto const& p = ui::theme::active_palette();
    auto style = message.mine ? rich::RichStyle::own_bubble() : rich::RichStyle::other_bubble();
    std::optional<Color> edited;
    if (message.edited)
        edited = message.mine ? Color::premultiplied(0xCC, 0xCC, 0xCC, 0xCC) : p.text_secondary;
    // 26 is the 13 px text inset on both sides, so a max_width of 400 wraps at 374. The lower
    // bound keeps the wrap width positive in a very narrow column.
    float const wrap = std::max(1.0f, max_width - 26);
    // Null for short texts and for long emoji-only ones; both then take the path below. fresh is
    // declared out here because layout refers to it until the end of the function.
    rich::RichLayout const* kept = message.text.size() > long_text ? kept_layout(ui, message, context, style, wrap, edited) : nullptr;
    rich::RichLayout fresh;
    if (!kept) {
        auto runs = rich::split_runs(message.text, context.mention_names, context.own_name);
        if (auto count = large_emoji_count(runs))
            return large_emoji(ui, pictures, message.text, runs, count);
        fresh = rich::layout_runs(ui, runs, style, wrap, edited);
    }
    auto const& layout = kept ? *kept : fresh;
    Vec2 text_size = layout.galley->size();
    // Padding is 13 px at each side and 9 px above and below: a 100 by 20 text gets a 126 by 38
    // bubble. Very short texts are widened to 40 px.
    auto [rect, response] = ui.allocate_exact_size({ std::max(text_size.x + 26, 40.0f), text_size.y + 18 },
        ui::Sense::click_only());
    // Tested after the allocation, so a bubble out of view still takes its full height and the
    // rows below it stay in place.
    if (!ui.is_rect_visible(rect))
        return { rect, response.clicked };

    auto radii = bubble_radii(message.mine, place);
    auto& painter = ui.painter();
    painter.shadow(rect, radii, p.shadow.scaled(0.6f), 3, { 0, 1 });
    if (message.mine) {
        painter.mesh(ui::diagonal_gradient(painter.ctx(), rect, radii, p.bubble_own_start, p.bubble_own_end));
    } else {
        painter.rect_filled(rect, radii, p.background);
        painter.rect_filled(rect, radii, p.control);
    }
    // Fills the whole rounded shape but clips it to the leftmost 3 px, so the pin bar follows the
    // bubble's corners. The clip is set on a copy, leaving the text's painter alone, and is
    // intersected with the old clip so the bar stays within the visible area.
    if (context.in_room && app.account.pinned_ids.contains(message.id)) {
        ui::Painter bar = painter;
        bar.set_clip_rect(Rect::from_min_size(rect.min, { 3, rect.height() }).intersect(painter.clip_rect()));
        bar.rect_filled(rect, radii, p.accent_text);
    }
    // Painting also tells which link or mention is under the pointer, so it has to come before the
    // cursor and click handling.
    auto target = rich::paint_rich_text(pictures, painter, layout, rect.min + Vec2 { 13, 9 }, style);
    response.labelled(message.text);
    bool over_link = std::holds_alternative<rich::RichTarget::Link>(target.value);
    bool over_mention = std::holds_alternative<rich::RichTarget::Mention>(target.value);
    if (over_link || over_mention)
        ui.ctx().set_cursor(ui::Cursor::PointingHand);
    if (response.clicked) {
        // A click on a link or mention is used up here and reported as not clicked, so the caller
        // does not also treat it as a click on the bubble.
        if (auto const* link = std::get_if<rich::RichTarget::Link>(&target.value)) {
            app.desktop().open_url(link->url);
            return { rect, false };
        }
        if (auto const* mention = std::get_if<rich::RichTarget::Mention>(&target.value)) {
            app.open_profile_card_by_name(mention->name, to_app_rect(rect));
            return { rect, false };
        }
    }
    return { rect, response.clicked };
}

}

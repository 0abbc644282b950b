#include "views/chat/message_list.h"

#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme_paint.h"
#include "views/chat/composer_parts.h"
#include "views/chat/timeline.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace chat {

namespace {

using ui::Color;
using ui::Rect;
using ui::Vec2;

app::Timeline const& open_messages(app::App const& app)
{
    static app::Timeline const none;
    if (app.conversation.open_chat.room_id())
        return app.account.room_messages;
    if (auto const* peer = app.conversation.open_chat.peer_key()) {
        auto it = app.account.private_messages.find(*peer);
        if (it != app.account.private_messages.end())
            return it->second;
    }
    return none;
}

// The oldest loaded message, and the message kept still when older ones
// come in front with its top relative to the view's top, after the last
// frame.
struct FrontPlace {
    std::string front_id;
    std::string id;
    float screen_top { 0 };
};

float snap(float v)
{
    return std::round(v * 32) / 32;
}

MessageContext message_context(app::App const& app, InRoom in_room)
{
    std::vector<std::string> names;
    for (auto const& user : app.account.room_users)
        names.push_back(user.name);
    for (auto const& member : app.account.room_members)
        names.push_back(member.name);
    if (auto const* peer = app.conversation.open_chat.peer_key())
        names.push_back(app.display_name_of(*peer));
    std::string own = app.account.me ? app.account.me->name : "You";
    names.push_back(own);
    return MessageContext { mention_names(std::move(names)), own, in_room == InRoom::Yes, app.narrow };
}

// What arrives after a row was measured and may change its height: link
// previews, thumbnails and the task list it posts. Only rows that can show
// them take these in, so an arrival re-measures just those.
std::uint64_t arrivals_version(app::App const& app, app::TimelineMessage const& m)
{
    std::uint64_t v = 0;
    if (!m.files.empty())
        v += 13 * (app.account.thumbnails.size() + 1);
    if (m.text.find("://") != std::string::npos || m.text.find("www.") != std::string::npos)
        v += 17 * (app.link_previews.size() + 1);
    if (m.task_list_id) {
        auto const& lists = app.account.tasks.lists;
        auto it = std::find_if(lists.begin(), lists.end(), [&](auto const& list) { return list.id == *m.task_list_id; });
        if (it != lists.end()) {
            std::uint64_t h = std::hash<std::string> {}(it->title);
            for (auto const& item : it->items)
                h = h * 31 + std::hash<std::string> {}(item.text) + std::hash<std::string> {}(item.status) + static_cast<std::uint64_t>(item.comment_count) + (item.assignee_id ? 1 : 0) + (item.note ? 2 : 0);
            v += h;
        } else {
            v += 19;
        }
    }
    return v;
}

void loading_earlier_row(ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    auto label = ui.ctx().layout_simple("Loading earlier messages\xE2\x80\xA6",
        ui::TextFormat { .size = 12.5f, .weight = 400, .color = p.text_muted });
    float width = label->size().x + 22;
    ui.add_space(14);
    ui.horizontal([&](ui::Ui& row) {
        row.add_space(snap(std::max(0.0f, (row.available_width() - width) / 2)));
        row.set_item_spacing_x(8);
        ui::spinner(row, 14, p.text_muted);
        auto [rect, r] = row.allocate_exact_size(label->size(), ui::Sense::hover());
        row.painter().galley(rect.min, label);
    });
    ui.add_space(4);
}

// Returns true when the pill was clicked.
bool new_messages_pill(ui::Ui& ui, Rect visible, std::uint32_t count)
{
    auto const& p = ui::theme::active_palette();
    std::string text = count == 1 ? std::string("New message") : fmt::format("{} new messages", count);
    auto g = ui.ctx().layout_simple(text, ui::TextFormat { .size = 12.8f, .weight = 600, .color = Color::white() });
    Vec2 size { g->size().x + 45, 32 };
    Rect pill = Rect::from_min_size({ visible.center().x - size.x / 2, visible.max.y - 14 - size.y }, size);
    auto response = ui.interact(pill, ui.make_id("jump-pill"), ui::Sense::click_only());
    response.on_hover_cursor(ui::Cursor::PointingHand).labelled(text);
    ui::Painter painter = ui.painter();
    painter.shadow(pill, ui::CornerRadii::same(16), p.shadow.scaled(0.7f), 26, { 0, 8 });
    float lift = response.hovered ? 1.08f : 1.0f;
    ui::theme::gradient_rect(painter, pill, 255, p.accent_start.scaled(lift), p.accent_end.scaled(lift));
    painter.rect_stroke(pill, 16, ui::Stroke { 1, Color::white_alpha(0x24) });
    ui::icons::paint_icon(painter, Rect::from_center_size({ pill.min.x + 17.5f, pill.center().y }, { 15, 15 }),
        ui::icons::Icon::ChevronDown, Color::white());
    painter.galley({ pill.min.x + 31, pill.center().y - g->size().y / 2 }, g);
    return response.clicked;
}

}

void message_list(app::App& app, ui::Ui& ui, InRoom in_room)
{
    auto& ctx = ui.ctx();
    double const now = ui.input().time();

    // Sticking: a request forces the end into view for 1.5 s; scrolling by
    // the user ends it at once.
    bool const bottom_requested = std::exchange(app.conversation.scroll_to_bottom, false);
    if (bottom_requested) {
        app.conversation.stick_until = now + 1.5;
        app.conversation.stick_to_bottom = true;
    }
    bool const user_scrolling = std::abs(ui.input().scroll_delta().y) > 0.5f
        || (ui.input().is_decidedly_dragging() && ui.input().any_down());
    if (!bottom_requested && user_scrolling) {
        app.conversation.stick_until = 0;
        app.conversation.stick_to_bottom = false;
    }

    std::optional<std::string> jump_id;
    if (app.conversation.pending_jump && app.conversation.pending_jump->target != app.conversation.open_chat)
        app.conversation.pending_jump.reset();
    if (app.conversation.pending_jump) {
        jump_id = app.conversation.pending_jump->message_id;
        app.conversation.stick_until = 0;
        app.conversation.stick_to_bottom = false;
    }

    std::optional<std::string> highlight_id;
    if (app.conversation.highlight && app.conversation.highlight_until > now) {
        highlight_id = app.conversation.highlight;
        ctx.request_repaint();
    }

    std::optional<std::string> marker_id;
    if (app.conversation.unread_marker && app.conversation.unread_marker->target != app.conversation.open_chat) {
        app.conversation.unread_marker.reset();
        app.conversation.scroll_to_marker = false;
    }
    if (app.conversation.unread_marker)
        marker_id = app.conversation.unread_marker->message_id;

    bool const to_marker = marker_id && app.conversation.scroll_to_marker && !jump_id;
    bool const forced = app.conversation.stick_until > now || bottom_requested;
    bool const stick = !jump_id && !to_marker && (forced || app.conversation.stick_to_bottom);

    // Plain variables, since lambdas below use them.
    auto const [more_flag, loading_flag] = app.history_flags();
    bool const has_more = more_flag;
    bool const loading = loading_flag;
    auto const& messages = open_messages(app);

    if (app.conversation.marker_settle_frames > 0) {
        --app.conversation.marker_settle_frames;
        ui.multiply_opacity(0);
        ctx.request_repaint();
    }
    // The virtual list keeps the rows on screen still when an older page is
    // put in front, so the recorded anchor is not needed.
    app.conversation.scroll_anchor_pending = false;

    TimelineFrame frame;
    frame.context = message_context(app, in_room);
    frame.highlight_id = highlight_id;
    frame.now = now;
    frame.today = local_today();
    frame.margin = std::floor(std::clamp(0.04f * ui.available_width(), 10.0f, 40.0f));

    if (messages.empty()) {
        if (loading)
            loading_earlier_row(ui);
        app.conversation.at_bottom = true;
        if (app.conversation.awaiting_history || loading)
            return;
        // Nothing is loaded, and older pages are asked for only before a
        // loaded message: the jump gives up at once.
        if (jump_id) {
            app.conversation.pending_jump.reset();
            app.queued_status = app::QueuedStatus { "That message is not in the loaded history.", app::StatusKind::Info };
            ctx.request_repaint();
        }
        ui.add_space(snap(0.3f * ui.available_height()));
        if (auto room = app.conversation.open_chat.room_id())
            empty_conversation(ui, fmt::format("Welcome to {}", room_display_name(app, *room)),
                "No messages yet. Say hello to get things going.");
        else
            empty_conversation(ui, "No messages yet", "Say hello \xE2\x80\x94 they will be notified.");
        return;
    }

    RowRules rules { marker_id, &app.account.muted_users };
    bool const at_beginning = !has_more && !loading;
    std::string beginning;
    if (at_beginning) {
        if (auto room = app.conversation.open_chat.room_id())
            beginning = fmt::format("This is the very beginning of {}.", room_display_name(app, *room));
        else
            beginning = "This is the beginning of your conversation.";
    }
    // Row 0 is the top of the list (margin, loading row, beginning of the
    // history); messages follow from row 1, so no message row changes when
    // an older page comes in front of it.
    std::size_t const count = messages.size() + 1;
    // The typing pill floats over the list's foot: the last row grows by
    // its height so that the newest message stays above it.
    bool const typing = someone_typing(app);
    std::uint64_t const top_version = std::hash<std::string> {}(beginning) + (loading ? 1 : 0);
    auto shape_of = [&](std::size_t i) { return row_shape(messages, i, rules); };
    static ui::Id const top_key = ui::Id::make("list-top");

    ui::Id const list_id = ui.make_id("messages");
    auto& memory = ctx.memory();
    auto last_front = memory.get_temp<FrontPlace>(list_id);
    auto list = ui::VirtualList(list_id)
                    .estimated_row_height(64)
                    .short_content(ui::ShortContent::AtEnd)
                    .revision(std::hash<std::string> {}(messages.front().id))
                    .stick_to_end(stick);
    // The virtual list keeps the top row of the view still; while the top of
    // the list is in view that row is the list's top, so an older page put
    // in front is answered here by keeping the former second-oldest message
    // where it stood on screen (the oldest itself may lose its day separator
    // or join a group of the page).
    if (jump_id)
        list.scroll_to(ui::Id::make(*jump_id), ui::Align::Center);
    else if (to_marker)
        list.scroll_to(ui::Id::make(*marker_id), ui::Align::Min, 12);
    else if (last_front && last_front->front_id != messages.front().id && last_front->screen_top >= 0 && !stick)
        list.scroll_to(ui::Id::make(last_front->id), ui::Align::Min, last_front->screen_top);
    if (app.conversation.pending_scroll_offset)
        list.scroll_offset(*std::exchange(app.conversation.pending_scroll_offset, std::nullopt));

    auto out = list.show(
        ui, count,
        [&](std::size_t i) {
            if (i == 0)
                return ui::RowId { top_key, top_version };
            auto const& m = messages[i - 1];
            std::uint64_t extra = (i + 1 == count ? (typing ? 17 : 2) : 0) + (app.narrow ? 11 : 0);
            if (app.conversation.editing && app.conversation.editing->message_id == m.id)
                extra += std::hash<std::string> {}(app.conversation.editing->text) + 3;
            if (app.account.pinned_ids.contains(m.id))
                extra += 5;
            if (highlight_id && *highlight_id == m.id)
                extra += 7;
            // A tapped message makes room for its bar under it.
            if (app.narrow && app.conversation.selected_message == m.id)
                extra += 13;
            extra += arrivals_version(app, m);
            return ui::RowId { ui::Id::make(m.id), row_version(m, shape_of(i - 1), extra) };
        },
        [&](ui::Ui& row, std::size_t i) {
            row.set_item_spacing_y(0);
            if (i == 0) {
                if (loading)
                    loading_earlier_row(row);
                row.add_space(18);
                if (at_beginning) {
                    row.add_space(4);
                    beginning_label(row, beginning);
                    row.add_space(6);
                }
                return;
            }
            timeline_row(app, row, messages[i - 1], shape_of(i - 1), frame);
            if (i + 1 == count)
                row.add_space(typing ? typing_pill_clearance : 10);
        });

    if (jump_id) {
        bool hidden = false;
        if (out.target_found) {
            auto it = std::find_if(messages.begin(), messages.end(), [&](auto const& m) { return m.id == *jump_id; });
            hidden = it != messages.end() && is_hidden(*it, rules);
        }
        if (out.target_found && !hidden) {
            app.conversation.highlight = *jump_id;
            app.conversation.highlight_until = now + 1.5;
            app.conversation.pending_jump.reset();
            ctx.request_repaint();
        } else {
            auto [more, still_loading] = app.history_flags();
            bool const exhausted = !more || app.conversation.pending_jump->attempts >= 60;
            if (!still_loading && (hidden || exhausted)) {
                app.conversation.pending_jump.reset();
                app.queued_status = app::QueuedStatus { "That message is not in the loaded history.", app::StatusKind::Info };
            } else {
                if (app.conversation.pending_jump->attempts <= 59 && more && !still_loading) {
                    app.load_older_history();
                    if (app.history_flags().second && app.conversation.pending_jump)
                        ++app.conversation.pending_jump->attempts;
                }
                ctx.request_repaint();
            }
        }
    }
    if (to_marker) {
        if (app.conversation.marker_settle_frames == 0)
            app.conversation.scroll_to_marker = false;
        app.conversation.stick_until = 0;
        app.conversation.stick_to_bottom = false;
        ctx.request_repaint();
    }

    auto const& kept = messages[std::min<std::size_t>(1, messages.size() - 1)];
    if (auto place = ui::VirtualList::place_of(ctx, list_id, ui::Id::make(kept.id)))
        memory.insert_temp(list_id,
            FrontPlace { messages.front().id, kept.id, static_cast<float>(place->top) - out.scroll.offset });

    // While the end is forced into view the list follows rows that are
    // still being measured or growing; once nothing moved it is still and
    // asks for no more frames (whatever changes it next brings its own).
    bool const moved = out.measured > 0 || out.scroll.offset != app.conversation.list_offset
        || out.scroll.content_height != app.conversation.list_content_height;
    if (stick && forced && moved)
        ctx.request_repaint();
    app.conversation.list_offset = out.scroll.offset;
    app.conversation.list_content_height = out.scroll.content_height;
    app.conversation.at_bottom = out.at_end;
    if (user_scrolling && !bottom_requested)
        app.conversation.stick_to_bottom = out.at_end;

    if (out.at_end)
        app.conversation.new_below.count = 0;
    if (app.conversation.new_below.count > 0 && app.conversation.new_below.target == app.conversation.open_chat
        && new_messages_pill(ui, out.scroll.inner_rect, app.conversation.new_below.count)) {
        app.conversation.new_below.count = 0;
        app.conversation.scroll_to_bottom = true;
    }

    // A conversation shorter than the view asks at once, even while it
    // follows its end: the page comes in above without moving anything.
    bool const short_content = out.scroll.content_height <= out.scroll.viewport_height + 1;
    if (((out.scroll.offset < 80 && !stick) || short_content) && !jump_id)
        app.load_older_history();
}

}

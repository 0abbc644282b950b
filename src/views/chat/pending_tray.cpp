/*
 * Draws the files attached to the unsent message as a dashed, rounded panel and reports what was
 * clicked in it. pending_attachments_tray lays out a header, the wrapped chips and a hint, and
 * holds a paint slot open for the panel's fill until their height is known. A chip reads its name
 * and size from the attachment's source whenever it is drawn, so a path's size is asked of the
 * disk each time. Clicks come back as TrayClicks, and apply_tray_clicks must get the same list as
 * was drawn, since a chip is identified by its index.
 */
#include "views/chat/pending_tray.h"

#include "ui/core/widgets.h"
#include "ui/kit/arc_points.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace chat {

using ui::Rect;
using ui::Sense;
using ui::Vec2;
using ui::icons::Icon;

// The unit is chosen before rounding, so 1048575 bytes reads "1024 KB" while one byte more reads
// "1.0 MB". There is no larger unit: 2 GiB reads "2048.0 MB".
std::string file_size_text(std::uint64_t bytes)
{
    if (bytes < 1024)
        return fmt::format("{} B", bytes);
    if (bytes < 1024 * 1024)
        return fmt::format("{:.0f} KB", double(bytes) / 1024);
    return fmt::format("{:.1f} MB", double(bytes) / (1024 * 1024));
}

std::string attachment_name(net::AttachmentSource const& source) { return net::file_name_of(source); }

// A source that is not held in memory must be a PathSource, as std::get throws for any other
// alternative.
std::uint64_t attachment_size(net::AttachmentSource const& source)
{
    if (auto const* memory = std::get_if<net::MemorySource>(&source))
        return memory->bytes.size();
    // With the error code, a missing or unreadable file does not throw out of the drawing code; it
    // counts as 0 bytes.
    std::error_code error;
    auto size = std::filesystem::file_size(std::get<net::PathSource>(source).path, error);
    return error ? 0 : size;
}

// Remove all wins when both clicks are set. An index past the end is ignored, and erasing one
// entry moves the later ones down by one, so the clicks are good for one use.
void apply_tray_clicks(TrayClicks const& clicks, std::vector<app::PendingAttachment>& pending)
{
    if (clicks.remove_all)
        pending.clear();
    else if (clicks.remove && *clicks.remove < pending.size())
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(*clicks.remove));
}

namespace {

    // A rounded rectangle's outline, corners made of quarter arcs with a
    // point every 15 degrees.
    std::vector<Vec2> rounded_outline(Rect r, float radius)
    {
        // Goes clockwise from the top right, with -90 degrees pointing up because y grows
        // downward. An arc ends on the edge where the next one begins, so joining the points also
        // draws the straight sides; the caller closes the path back to the start.
        std::vector<Vec2> points;
        ui::icons::append_arc_points_degrees(points, { { r.right() - radius, r.top() + radius }, radius, -90, 0, 6 }, 0, 6);
        ui::icons::append_arc_points_degrees(points, { { r.right() - radius, r.bottom() - radius }, radius, 0, 90, 6 }, 0, 6);
        ui::icons::append_arc_points_degrees(points, { { r.left() + radius, r.bottom() - radius }, radius, 90, 180, 6 }, 0, 6);
        ui::icons::append_arc_points_degrees(points, { { r.left() + radius, r.top() + radius }, radius, 180, 270, 6 }, 0, 6);
        return points;
    }

    // Allocates the link from its measured text first, because whether it is hovered, and so its
    // colour, is known only after that. The underline sits 7 px below the centre of the 16 px row.
    bool remove_all_link(ui::Ui& ui)
    {
        auto const& p = ui::theme::active_palette();
        auto galley = ui::kit::text_galley(ui.ctx(), "Remove all", 11.8f, ui::theme::weight::semibold, p.text_muted);
        auto [rect, response] = ui.allocate_exact_size({ galley->size().x, 16 }, Sense::click_only());
        response.on_hover_cursor(ui::Cursor::PointingHand);
        ui::Color colour = response.hovered ? p.danger : p.text_muted;
        if (ui.is_rect_visible(rect)) {
            ui.painter().galley({ rect.left(), rect.center().y - galley->size().y / 2 }, galley, colour);
            ui.painter().hline(rect.left(), rect.right(), rect.center().y + 7, ui::Stroke { 1, colour });
        }
        return response.clicked;
    }

    // Draws one file and returns whether its remove button was clicked. The size is measured first
    // and the name gets what is left: with a 42 px size text the name may take 100 px, and it is
    // given at least 40 px however wide the size is.
    bool chip(app::App& app, app::PendingAttachment const& attachment, std::size_t index, ui::Ui& ui)
    {
        auto const& p = ui::theme::active_palette();
        auto& ctx = ui.ctx();
        std::string size_text = file_size_text(attachment_size(attachment.source));
        float size_width = ui::kit::text_galley(ctx, size_text, 12.5f, ui::theme::weight::regular, p.text_muted)->size().x;
        std::string name = ui::kit::elide(ctx, attachment_name(attachment.source), 12.5f, ui::theme::weight::regular,
            std::max(178 - size_width - 36, 40.0f));
        auto name_galley = ui::kit::text_galley(ctx, name, 12.5f, ui::theme::weight::regular, p.text);
        // The 88 px are everything but the two texts: 44 up to the name (6 margin, 30 preview, 8
        // gap), 8 between name and size, 8 before the button, and 28 for the button with its
        // margin.
        Rect rect = ui.allocate_space({ size_width + name_galley->size().x + 88, 42 });
        auto& painter = ui.painter();
        painter.rect(rect, ui::CornerRadii::same(8), p.field, ui::Stroke { 1, p.border });

        Rect square = Rect::from_min_size({ rect.left() + 6, rect.center().y - 15 }, { 30, 30 });
        ui::AppPictures pictures(app);
        auto preview = attachment.preview ? pictures.picture_of(attachment.preview) : std::nullopt;
        // Without a preview, or when no picture is available for it, an icon chosen by the file's
        // MIME type takes its place.
        if (preview) {
            painter.image(preview->texture, square, Rect { { 0, 0 }, { 1, 1 } }, ui::Color::white(),
                ui::CornerRadii::same(8));
        } else {
            bool video = net::mime_type_for_path(attachment.source).starts_with("video/");
            ui::icons::paint_icon(painter, Rect::from_center_size(square.center(), { 18, 18 }),
                video ? Icon::Video : Icon::File, p.text_secondary);
        }
        float x = square.right() + 8;
        painter.galley({ x, rect.center().y - name_galley->size().y / 2 }, name_galley);
        painter.text({ x + name_galley->size().x + 8, rect.center().y }, ui::Align2::LeftCenter, size_text,
            ui::TextFormat::simple(12.5f, ui::theme::weight::regular, p.text_muted));

        Rect remove = Rect::from_min_size({ rect.right() - 8 - 20, rect.center().y - 10 }, { 20, 20 });
        // The index keeps the buttons' ids apart, even for two files of the same name.
        auto response = ui.interact(remove, ui::Id::make("pending-remove").with(index), Sense::click_only());
        response.on_hover_text("Remove").test_id(fmt::format("pending-remove-{}", index));
        response.on_hover_cursor(ui::Cursor::PointingHand);
        ui::icons::paint_icon(painter, Rect::from_center_size(remove.center(), { 16, 16 }), Icon::X,
            response.hovered ? p.danger : p.text_muted);
        return response.clicked;
    }

}

TrayClicks pending_attachments_tray(app::App& app, std::span<app::PendingAttachment const> pending, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    TrayClicks clicks;
    // Reserved before the contents are drawn, so the fill set at the end lies behind them.
    auto fill = ui.painter().add_slot();
    Rect outer;
    ui.vertical([&](ui::Ui& column) {
        Rect start = column.available_rect();
        // Inset by 12 px at the left, top and right. The bottom is left open because the height
        // follows from how the chips wrap.
        Rect inner_max = Rect::from_min_max(start.min + Vec2 { 12, 12 }, { start.right() - 12, start.bottom() });
        column.allocate_ui_at_rect(inner_max, [&](ui::Ui& inner) {
            inner.set_item_spacing_y(0);
            inner.horizontal([&](ui::Ui& header) {
                auto [icon, unused] = header.allocate_exact_size({ 14, 14 }, Sense::hover());
                ui::icons::paint_icon(header.painter(), icon, Icon::Paperclip, p.accent_text);
                ui::label(header, fmt::format("{} file(s) attached \u2014 not sent yet", pending.size()),
                    ui::TextFormat::simple(12.2f, ui::theme::weight::regular, p.accent_text));
                // Must measure the same text and format as remove_all_link draws, or the link
                // would not line up at the right. With 300 px left and a 62 px link, 238 px of
                // space go before it.
                float link_width = ui::kit::text_galley(header.ctx(), "Remove all", 11.8f,
                    ui::theme::weight::semibold, p.text_muted)->size().x;
                header.add_space(std::max(0.0f, header.available_width() - link_width));
                clicks.remove_all = remove_all_link(header);
            });
            inner.add_space(8);
            inner.horizontal_wrapped([&](ui::Ui& chips) {
                chips.set_item_spacing({ 8, 8 });
                for (std::size_t i = 0; i < pending.size(); ++i) {
                    // The loop goes on after a click so that the remaining chips are still drawn
                    // in this frame.
                    if (chip(app, pending[i], i, chips))
                        clicks.remove = i;
                }
            });
            inner.add_space(8);
            ui::label(inner, "Press Send to post them with your message.",
                ui::TextFormat::simple(11.5f, ui::theme::weight::regular, p.text_muted));
            outer = Rect::from_min_max(start.min, { start.right(), inner.min_rect().bottom() + 12 });
        });
        // Claims the full panel, including the 12 px margins that the inner region does not cover,
        // so what follows starts below the panel.
        column.allocate_rect(outer, Sense::hover());
    });
    ui.painter().set_slot(fill, { .rect = outer, .radii = ui::CornerRadii::same(12), .fill = p.accent_faint });
    auto outline = rounded_outline(outer.shrink(0.5f), 12);
    ui.painter().dashed_path(outline, true, ui::Stroke { 1, p.border_focus.scaled(0.5f) }, 4, 3);
    return clicks;
}

}

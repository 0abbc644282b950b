/*
 * Lays out a message's files in a wrapping grid and turns clicks on them into actions on the app.
 * attachments places a child Ui on the side of the message's sender, and attachment_grid sends
 * each file to a picture tile or a file row. Both parts share app.account.thumbnails, where a
 * missing entry means not yet arrived and an empty handle means it could not be decoded. Tiles
 * request their thumbnails as they are drawn, and a file falls back to a row once decoding has
 * failed.
 */
#include "views/chat/attachments.h"

#include "views/chat/pending_tray.h"

#include "ui/core/paint/painter.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>

namespace chat {

using namespace ui;
using icons::Icon;

namespace {

constexpr float tile_radius = 12;

// A texture with a zero side counts as no size, because tile_size divides by both sides.
std::optional<Vec2> texture_size(app::TextureHandle const& texture)
{
    if (!texture || texture->width() == 0 || texture->height() == 0)
        return std::nullopt;
    return Vec2 { static_cast<float>(texture->width()), static_cast<float>(texture->height()) };
}

// Gives null both for a thumbnail not yet there and for one that failed to decode; undecodable
// tells the two apart.
app::TextureHandle thumbnail_of(app::App const& app, std::int32_t file_id)
{
    auto found = app.account.thumbnails.find(file_id);
    return found == app.account.thumbnails.end() ? nullptr : found->second;
}

bool undecodable(app::App const& app, std::int32_t file_id)
{
    auto found = app.account.thumbnails.find(file_id);
    return found != app.account.thumbnails.end() && !found->second;
}

void picture_tile(app::App& app, Ui& ui, records::FileRef const& file, float column_width, Several several)
{
    auto const& p = theme::active_palette();
    // Asked for on each frame the tile is laid out, even when it is scrolled out of view, since
    // the visibility test comes later.
    app.request_file_thumbnail(file);
    auto thumbnail = thumbnail_of(app, file.id);
    // A file without known dimensions starts from the fallback size and can change size when its
    // thumbnail arrives. Known dimensions of the same proportions prevent the jump: 4000 × 3000
    // and a 320 × 240 thumbnail both give a 300 × 225 tile.
    Vec2 size = tile_size(tile_natural_size(file, texture_size(thumbnail)), column_width, several);

    Rect rect = ui.allocate_space(size);
    Response response = ui.interact(rect, ui.make_id("attachment", file.id), Sense::click_only());
    if (ui.ctx().keeps_widget_names())
        response.test_id(attachment_test_id(file.id));
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);
    // Only the painting is skipped out of view. Space and input are handled before this, so the
    // scroll height does not depend on what is visible.
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        painter.shadow(rect.translate({ 0, 1 }), CornerRadii::same(tile_radius), p.shadow.scaled(0.6f), 3);
        AppPictures pictures(app);
        auto picture = pictures.picture_of(thumbnail);
        if (picture) {
            painter.image(picture->texture, rect, Rect::from_min_max({ 0, 0 }, { 1, 1 }), Color::white(),
                CornerRadii::same(tile_radius));
            if (response.hovered)
                painter.rect_filled(rect, tile_radius, Color::premultiplied(14, 14, 14, 14));
        } else {
            // Stands in until there is a picture to paint, with the same rectangle and radius.
            painter.rect_filled(rect, tile_radius, p.control);
        }
    }
    // The viewer opens in the next frame and asks for the full picture itself.
    if (response.clicked) {
        app.account.media_viewer = file;
        ui.ctx().request_repaint();
    }
}

void file_row(app::App& app, Ui& ui, records::FileRef const& file, float column_width)
{
    auto const& p = theme::active_palette();
    float width = std::min(column_width, file_row_width_max);
    Rect rect = ui.allocate_space({ width, file_row_height });
    Response row = ui.interact(rect, ui.make_id("attachment", file.id), Sense::hover());
    if (ui.ctx().keeps_widget_names())
        row.test_id(attachment_test_id(file.id));
    float middle = rect.center().y;

    // The save button senses clicks on top of the row.
    Rect save = Rect::from_center_size({ rect.right() - 24, middle }, { 32, 32 });
    Response button = ui.interact(save, ui.make_id("save-file", file.id), Sense::click_only());
    if (ui.ctx().keeps_widget_names())
        button.test_id(fmt::format("save-file-{}", file.id));
    button.on_hover_text("Save");
    if (button.hovered)
        button.on_hover_cursor(Cursor::PointingHand);

    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        painter.rect(rect, CornerRadii::same(12), p.control, Stroke { 1, p.border });
        Rect tile = Rect::from_min_size({ rect.left() + 10, middle - 18 }, { 36, 36 });
        painter.rect_filled(tile, 8, p.accent_soft);
        icons::paint_icon(painter, Rect::from_center_size(tile.center(), { 17, 17 }), Icon::File, p.accent_text);

        float text_x = rect.left() + 56;
        // The 102 is the 56 before the text plus 46 at the right, which holds the save button's 40
        // and a gap of 6. A 320 wide row leaves 218 for the name, and a very narrow one is held at
        // 0.
        auto name = kit::elide(ui.ctx(), file.filename, 13.5f, theme::weight::semibold, std::max(width - 102, 0.0f));
        painter.text({ text_x, middle - 8 }, Align2::LeftCenter, name,
            TextFormat::simple(13.5f, theme::weight::semibold, p.text));
        painter.text({ text_x, middle + 9 }, Align2::LeftCenter, file_row_detail(file),
            TextFormat::simple(11.5f, theme::weight::regular, p.text_muted));

        if (button.hovered)
            painter.circle(save.center(), 16, p.control_hover, Stroke { 1, p.border });
        icons::paint_icon(painter, Rect::from_center_size(save.center(), { 16, 16 }), Icon::Download,
            button.hovered ? p.text : p.text_secondary);
    }
    if (button.clicked) {
        app.save_attachment(file);
        ui.ctx().request_repaint();
    }
}

}

FileKind file_kind(std::string_view mime)
{
    if (mime.starts_with("image/"))
        return FileKind::Picture;
    if (mime.starts_with("video/"))
        return FileKind::Video;
    return FileKind::Other;
}

std::string file_row_detail(records::FileRef const& file)
{
    // Sizes are signed in the record. A negative one becomes 0 before the cast, which would
    // otherwise wrap it to a huge number.
    auto size = file_size_text(file.size > 0 ? static_cast<std::uint64_t>(file.size) : 0);
    if (file_kind(file.mime) == FileKind::Video)
        return fmt::format("{} \u00B7 save to play", size);
    return size;
}

Vec2 tile_natural_size(records::FileRef const& file, std::optional<Vec2> thumbnail)
{
    // Both sides must be positive in this and the next case, since tile_size divides by the
    // result.
    if (thumbnail && thumbnail->x > 0 && thumbnail->y > 0)
        return *thumbnail;
    if (file.width && file.height && *file.width > 0 && *file.height > 0)
        return { static_cast<float>(*file.width), static_cast<float>(*file.height) };
    return { 300, 225 };
}

Vec2 tile_size(Vec2 natural, float column_width, Several several)
{
    bool many = several == Several::Yes;
    float box_width = std::max(std::min(column_width, many ? 150.0f : 300.0f), 0.0f);
    float box_height = many ? 120.0f : 240.0f;
    // The tighter side decides, and 1 stops enlargement. For 1200 × 900 alone in a wide column the
    // ratios are 0.25 and about 0.267, giving 300 × 225. Among several files 0.125 wins, giving
    // 150 × 112.5. A 100 × 50 picture keeps its size.
    float scale = std::min({ box_width / natural.x, box_height / natural.y, 1.0f });
    return { natural.x * scale, natural.y * scale };
}

std::string attachment_test_id(std::int32_t file_id)
{
    return fmt::format("attachment-{}", file_id);
}

void attachments(app::App& app, Ui& ui, app::TimelineMessage const& message, float width)
{
    // Leaves before the spacing is added, so a message without files gets no gap.
    if (message.files.empty())
        return;
    ui.add_space(6);
    Layout layout = (message.mine ? Layout::right_to_left(Align::Min) : Layout::left_to_right(Align::Min))
                        .with_main_wrap(true);
    Rect area = Rect::from_min_size(ui.cursor(), { width, ui.available_height() });
    // The user's own files are measured back from the right edge and run right to left, so the
    // first file sits at that edge.
    if (message.mine)
        area = Rect::from_min_size({ ui.max_rect().right() - width, ui.cursor().y }, { width, ui.available_height() });
    Ui grid = ui.child(area, layout, ui::Id::make("attachments").with(message.id));
    attachment_grid(app, grid, message);
    // Claims in the parent the space the grid really used, so that what follows is placed below
    // it.
    ui.allocate_rect(grid.min_rect(), Sense::hover());
}

void attachment_grid(app::App& app, Ui& ui, app::TimelineMessage const& message)
{
    ui.set_item_spacing({ 6, 6 });
    float column = ui.max_rect().width();
    Several several = message.files.size() > 1 ? Several::Yes : Several::No;
    for (auto const& file : message.files) {
        // A picture whose thumbnail arrived and did not decode (kept as none)
        // is offered as what it still is: a file to save.
        if (file_kind(file.mime) == FileKind::Picture && !undecodable(app, file.id))
            picture_tile(app, ui, file, column, several);
        else
            file_row(app, ui, file, column);
    }
}

}

/*
 * Lists the files shared in a room and hands the clicked one back as a FileRef. shared_files_list
 * lays out the rows in view through the virtual list; file_row handles the pointer and draws the
 * name, the details line and, through file_tile, the tile. Thumbnails are asked for while painting
 * and looked up in the account's `thumbnails`, so a tile can start as an icon and turn into a
 * picture in a later frame. The remaining functions work only on their arguments, apart from the
 * local time zone that the date depends on.
 */
#include "views/details/shared_files.h"

#include "app/time_text.h"
#include "ui/core/paint/painter.h"
#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"
#include "views/chat/pending_tray.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <vector>

namespace ui {

using icons::Icon;

namespace {

// In a row of 64 the 48 tall tile leaves 8 above and below. It ends 72 from the row's left edge,
// and the text starts at 82.
constexpr float tile_width = 64;
constexpr float tile_height = 48;

// Paints one of three things: the file icon for anything but an image, the picture icon while
// there is no thumbnail to draw, or the thumbnail itself cropped to the tile.
void file_tile(app::App& app, Painter& painter, Rect tile, records::RoomFile const& file)
{
    auto const& p = theme::active_palette();
    auto icon_tile = [&](Icon icon) {
        painter.rect_filled(tile, 8, p.accent_soft);
        icons::paint_icon(painter, Rect::from_center_size(tile.center(), { 20, 20 }), icon, p.accent_text);
    };
    if (!file.mime.starts_with("image/")) {
        icon_tile(Icon::File);
        return;
    }
    // Asked for each time the tile is painted. As file_row paints only visible rows, files that
    // were never scrolled into view are not asked for from here.
    app.request_file_thumbnail(file_ref_of(file));
    auto found = app.account.thumbnails.find(file.id);
    std::optional<Picture> picture;
    // An entry can be there and still hold no thumbnail, so both are checked before it is used.
    if (found != app.account.thumbnails.end() && found->second)
        picture = AppPictures(app).picture_of(found->second);
    // Until its thumbnail arrives (or when it never does) a picture shows
    // the picture icon rather than an empty square.
    if (!picture) {
        icon_tile(Icon::Image);
        return;
    }
    Rect uv = centre_crop_uv(static_cast<float>(picture->width), static_cast<float>(picture->height), tile_width,
        tile_height);
    painter.image(picture->texture, tile, uv, Color::white());
}

bool file_row(app::App& app, Ui& ui, records::RoomFile const& file, bool first)
{
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();
    Rect rect = Rect::from_min_size(ui.cursor(), { ui.available_width(), shared_file_row_height });
    Response row = ui.interact(rect, ui.make_id("room-file", file.id), Sense::click_only());
    row.test_id(fmt::format("room-file-{}", file.id));
    if (row.hovered)
        row.on_hover_cursor(Cursor::PointingHand);
    if (ui.is_rect_visible(rect)) {
        auto& painter = ui.painter();
        if (row.hovered)
            painter.rect_filled(rect, 8, p.control);
        // A line of width 1 centred at 0.5 lies wholly inside the row's top edge. The first row
        // has no neighbour above to be parted from.
        if (!first)
            painter.hline(rect.left(), rect.right(), rect.top() + 0.5f, { 1, p.border });
        Rect tile = Rect::from_min_size({ rect.left() + 8, rect.center().y - tile_height / 2 }, { tile_width, tile_height });
        file_tile(app, painter, tile, file);

        float x = rect.left() + 82;
        // 82 up to the text and a margin of 8 on the right; a very narrow panel gives 0 and not a
        // negative width.
        float width = std::max(rect.width() - 90, 0.0f);
        float middle = rect.center().y;
        auto name = kit::text_galley(ctx, kit::elide(ctx, file.filename, 13.5f, theme::weight::regular, width), 13.5f,
            theme::weight::regular, p.text);
        painter.galley({ x, middle - 8 - name->size().y / 2 }, name);
        auto details = kit::text_galley(ctx, kit::elide(ctx, file_details_line(file), 11.8f, theme::weight::regular, width),
            11.8f, theme::weight::regular, p.text_muted);
        painter.galley({ x, middle + 10 - details->size().y / 2 }, details);
    }
    ui.allocate_rect(rect, Sense::hover());
    return row.clicked;
}

}

// The day is the local one, so it can differ from the date written in the time: 23:30 UTC on
// 2024-03-05 shows as "2024. 03. 06." one hour east of UTC.
std::string file_date_text(std::string_view created_at)
{
    auto instant = app::parse_rfc3339(created_at);
    if (!instant)
        return {};
    // The local day label is "%Y-%m-%d".
    std::string day = app::local_labels(*instant).day;
    // The cuts below rely on fixed positions, and substr throws when it starts past the end. A
    // label of another length therefore gives no date.
    if (day.size() != 10)
        return {};
    return fmt::format("{}. {}. {}.", day.substr(0, 4), day.substr(5, 2), day.substr(8, 2));
}

std::string file_details_line(records::RoomFile const& file)
{
    // The size is always added, so the line is never empty, even without an uploader and a
    // readable date.
    std::vector<std::string> parts;
    if (!file.uploader.empty())
        parts.push_back(file.uploader);
    // A negative size from the service counts as none.
    parts.push_back(chat::file_size_text(static_cast<std::uint64_t>(std::max<std::int64_t>(file.size, 0))));
    if (auto date = file_date_text(file.created_at); !date.empty())
        parts.push_back(std::move(date));
    return fmt::format("{}", fmt::join(parts, " \u00B7 "));
}

Rect centre_crop_uv(float picture_width, float picture_height, float tile_width, float tile_height)
{
    // The floor of 1 avoids a division by zero for a picture without height. The tile's height has
    // no such floor and must not be 0.
    float rp = picture_width / std::max(picture_height, 1.0f);
    float rt = tile_width / tile_height;
    if (rp > rt) {
        float half = rt / rp / 2;
        return Rect::from_min_max({ 0.5f - half, 0 }, { 0.5f + half, 1 });
    }
    float half = rp / rt / 2;
    return Rect::from_min_max({ 0, 0.5f - half }, { 1, 0.5f + half });
}

records::FileRef file_ref_of(records::RoomFile const& file)
{
    records::FileRef ref;
    ref.id = file.id;
    ref.filename = file.filename;
    ref.mime = file.mime;
    ref.size = file.size;
    ref.width = file.width;
    ref.height = file.height;
    return ref;
}

std::optional<records::FileRef> shared_files_list(std::span<records::RoomFile const> files, app::App& app, Ui& ui)
{
    if (files.empty()) {
        label(ui, "Nothing has been shared here yet.",
            TextFormat::simple(13, theme::weight::regular, theme::active_palette().text_muted));
        return std::nullopt;
    }
    // Only the index is kept; `files` must stay unchanged until the reference is made from it at
    // the end.
    std::optional<std::size_t> clicked;
    VirtualList(ui.make_id("room-files"))
        .estimated_row_height(shared_file_row_height)
        .max_height(std::min(420.0f, files.size() * shared_file_row_height))
        .show(
            ui, files.size(), [&](std::size_t i) { return RowId { Id::make("room-file", files[i].id), 0 }; },
            [&](Ui& row, std::size_t i) {
                row.set_item_spacing_y(0);
                // file_row stands first in the condition so that the row is laid out in a
                // measuring pass too; only its click is ignored then.
                if (file_row(app, row, files[i], i == 0) && !row.ctx().is_measuring())
                    clicked = i;
            });
    if (!clicked)
        return std::nullopt;
    ui.ctx().request_repaint();
    return file_ref_of(files[*clicked]);
}

}

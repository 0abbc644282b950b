/*
 * Shows one file in a modal: a header with its name, Save and X, and below it the picture, a
 * spinner while no texture is ready, or a card for a file that is not an image. Each frame
 * requests the thumbnail and the full image and draws the better one at hand, so a preview gives
 * way to the original. The size comes from the dimensions recorded with the file where they exist,
 * which keeps the picture from jumping at that change. A click on X travels back through the
 * header as a flag and becomes the step that ends the dialog.
 */
#include "views/dialogs/media_viewer.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/wordmark.h"
#include "views/chat/attachments.h"
#include "views/root/app_pictures.h"

#include <algorithm>
#include <cmath>

namespace ui {

using icons::Icon;

namespace {

// The longest side that media_natural_size takes from a file's recorded dimensions.
constexpr float full_side = 2048;

// Originals are searched before thumbnails. An entry that holds no texture is passed over, so the
// thumbnail still shows in that case; null means neither map has one.
app::TextureHandle shown_texture(app::App const& app, std::int32_t file_id)
{
    for (auto const* map : { &app.account.originals, &app.account.thumbnails }) {
        auto found = map->find(file_id);
        if (found != map->end() && found->second)
            return found->second;
    }
    return nullptr;
}

// A file the viewer cannot show: its icon, name and size, and Save.
void file_card(Ui& ui, app::App& app, records::FileRef const& file)
{
    auto const& p = theme::active_palette();
    ui.with_layout(Layout::top_down(Align::Center), [&](Ui& column) {
        column.add_space(24);
        auto [tile, _] = column.allocate_exact_size({ 56, 56 }, Sense::hover());
        column.painter().rect_filled(tile, 14, p.accent_soft);
        icons::paint_icon(column.painter(), Rect::from_center_size(tile.center(), { 26, 26 }), Icon::File, p.accent_text);
        column.add_space(12);
        kit::elided_label(column, file.filename, 15, theme::weight::semibold, p.text, column.available_width());
        column.add_space(4);
        label(column, chat::file_row_detail(file), TextFormat::simple(12.5f, theme::weight::regular, p.text_muted));
        column.add_space(16);
        if (kit::secondary_button(column, Icon::Download, "Save", 38, kit::Width::Fitted, 0, p.text).clicked) {
            app.save_attachment(file);
            column.ctx().request_repaint();
        }
        column.add_space(24);
    });
}

}

// A window of 700 gives 640 and one of 1000 gives 900; below 60 the result is 0, never negative.
float media_content_width(float window_width)
{
    return std::max(std::min(window_width - 60, 900.0f), 0.0f);
}

Vec2 media_natural_size(records::FileRef const& file, Vec2 texture)
{
    // Both sides must be known and at least 1, which also keeps zero out of the division below.
    // Otherwise the texture's own size is used, without the cap.
    if (file.width && file.height && *file.width >= 1 && *file.height >= 1) {
        Vec2 size { static_cast<float>(*file.width), static_cast<float>(*file.height) };
        // Both sides shrink by one factor, so the shape is kept: 4096 by 1024 becomes 2048 by 512.
        // The limit of 1 leaves smaller pictures as they are.
        float cap = std::min(full_side / std::max(size.x, size.y), 1.0f);
        return size * cap;
    }
    return texture;
}

// Fits the picture into the width and 72 percent of the window height without enlarging it. For
// 2048 by 1024 with 900 available and a window 1000 high, the ratios are about 0.44 and 0.70; the
// smaller wins and the picture is drawn 900 by 450.
float media_scale(Vec2 natural, float available_width, float window_height)
{
    float by_width = available_width / natural.x;
    float by_height = 0.72f * window_height / natural.y;
    float scale = 1;
    // A side of 0 with no room gives 0 / 0, which is not a number, and std::min would then depend
    // on the order of its arguments. The other ratio decides instead, or 1 when neither is usable.
    // Infinity from a zero side alone is caught by the final limit.
    if (std::isnan(by_width))
        scale = std::isnan(by_height) ? 1 : by_height;
    else if (std::isnan(by_height))
        scale = by_width;
    else
        scale = std::min(by_width, by_height);
    return std::max(std::min(scale, 1.0f), 0.0f);
}

bool is_picture(records::FileRef const& file)
{
    return file.mime.starts_with("image/");
}

// Returns whether X was clicked and, unlike dialog_title_bar, does not ask the modal to close. The
// 90 taken from the name leaves room for two buttons of 32 and their gaps.
bool media_viewer_header(Ui& ui, records::FileRef const& file, app::App& app)
{
    auto const& p = theme::active_palette();
    bool close = false;
    ui.horizontal([&](Ui& row) {
        float name_width = std::max(row.available_width() - 90, 0.0f);
        kit::elided_label(row, file.filename, 14, theme::weight::semibold, p.text_secondary, name_width);
        row.with_layout(Layout::right_to_left(Align::Center), [&](Ui& buttons) {
            close = media_viewer_buttons(buttons, app, file);
        });
    });
    return close;
}

bool media_viewer_buttons(Ui& ui, app::App& app, records::FileRef const& file)
{
    auto const& p = theme::active_palette();
    // Drawn first because the header lays the buttons out from the right, so X takes the edge and
    // Save stands to its left.
    bool close = icons::round_icon_button(ui, Icon::X, 32, p.text_muted).labelled("Close viewer").clicked;
    bool save = icons::round_icon_button(ui, Icon::Download, 32, p.text_secondary).on_hover_text("Save").clicked;
    if (save) {
        app.save_attachment(file);
        ui.ctx().request_repaint();
    }
    return close;
}

void media_picture(Ui& ui, TextureId texture, Vec2 natural, float scale)
{
    // The space is taken even when the picture is out of view, so the layout does not depend on
    // visibility.
    auto [rect, _] = ui.allocate_exact_size(natural * scale, Sense::hover());
    if (ui.is_rect_visible(rect))
        ui.painter().image(texture, rect, Rect::from_min_max({ 0, 0 }, { 1, 1 }), Color::white(), CornerRadii::same(12));
}

void media_spinner(Ui& ui)
{
    ui.add_space(30);
    // Turned by delayed repaints rather than a frame each time.
    auto [rect, _] = ui.allocate_exact_size({ 22, 22 }, Sense::hover());
    if (ui.is_rect_visible(rect))
        paint_spinner(ui.painter(), rect, theme::active_palette().text_muted, ui.ctx().time());
    ui.add_space(30);
    // About eight frames a second, enough to turn the spinner. Each of them also runs the viewer
    // again, which looks for a finished texture.
    ui.ctx().request_repaint_after(0.12);
}

DialogStep media_viewer(app::App& app, Ui& ui, float width)
{
    // The host shows the viewer only while a file is set.
    if (!app.account.media_viewer)
        return DialogStep::Done;
    // A copy, so the file stays valid for the whole call even if the account's entry is reset
    // meanwhile.
    records::FileRef const file = *app.account.media_viewer;
    ui.set_width(width);
    bool close = media_viewer_header(ui, file, app);
    ui.add_space(10);

    // Returns before the image requests, so no thumbnail or full image is asked for when the file
    // is not a picture.
    if (!is_picture(file)) {
        file_card(ui, app, file);
        return close ? DialogStep::Done : DialogStep::Open;
    }

    app.request_file_thumbnail(file);
    app.request_full_image(file);
    auto texture = shown_texture(app, file.id);
    auto picture = AppPictures(app).picture_of(texture);
    if (picture) {
        Vec2 natural = media_natural_size(file, { static_cast<float>(picture->width), static_cast<float>(picture->height) });
        float scale = media_scale(natural, ui.available_width(), ui.ctx().screen_rect().height());
        ui.with_layout(Layout::top_down(Align::Center), [&](Ui& column) { media_picture(column, picture->texture, natural, scale); });
    } else {
        ui.with_layout(Layout::top_down(Align::Center), [&](Ui& column) { media_spinner(column); });
    }
    // Answered only after the content is drawn, so the frame with the click on X is still
    // complete.
    return close ? DialogStep::Done : DialogStep::Open;
}

}

/*
 * Picks the link a message previews and draws its card once the app has a preview for it. The
 * card's texts are laid out first, because their heights decide how much space is claimed; sensing
 * and painting then work on that rectangle. A picture is asked for along the way and shown only
 * when `app.pictures` has it, so the card can grow after it first appears. The rules for links and
 * the geometry sit in small functions that draw nothing.
 */
#include "views/chat/link_preview.h"

#include "views/chat/message_extras.h"

#include "app/text.h"
#include "ui/core/paint/painter.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/rich/split_runs.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace chat {

using namespace ui;

namespace {

constexpr float card_radius = 12;

// The default row limit is the largest value there is, so only a caller that passes a limit gets
// its text cut short.
std::shared_ptr<Galley const> wrapped(Context& ctx, std::string_view text, float size, std::uint16_t weight, Color colour,
    float width, std::uint32_t max_rows = std::numeric_limits<std::uint32_t>::max())
{
    auto job = LayoutJob::simple(text, TextFormat::simple(size, weight, colour), width);
    job.max_rows = max_rows;
    return ctx.layout(job);
}

bool present(std::optional<std::string> const& text)
{
    return text && !text->empty();
}

}

std::optional<std::string> preview_link(std::string_view text, std::span<std::string const> mention_names,
    std::string_view own_name, std::string_view base_url)
{
    auto runs = rich::split_runs(text, mention_names, own_name);
    // Only the first link counts: when one of the tests below refuses it, later links in the text
    // aren't tried.
    auto first = std::find_if(runs.begin(), runs.end(),
        [](rich::Run const& run) { return std::holds_alternative<rich::Run::Link>(run.value); });
    if (first == runs.end())
        return std::nullopt;
    std::string url = std::get<rich::Run::Link>(first->value).url;
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        return std::nullopt;
    // Without this, a link to the service's bare address with no slash at its end would not be
    // recognised as its own.
    while (base_url.ends_with('/'))
        base_url.remove_suffix(1);
    // Every string starts with the empty string, so an empty base has to be ruled out first or no
    // link would get a card.
    if (!base_url.empty() && url.starts_with(base_url))
        return std::nullopt;
    return url;
}

bool fetchable_preview_picture(std::optional<std::string> const& image)
{
    // The prefix has 8 characters, so a longer text has at least something after it.
    return image && image->starts_with("https://") && image->size() > 8;
}

float link_card_width(float column_width)
{
    // A column of 500 gives 380, and a negative one gives 0.
    return std::max(std::min(column_width, link_card_width_max), 0.0f);
}

float link_card_picture_height(float card_width)
{
    // The widest card gives 380 / 1.91 = 198.95, rounded to 199.
    return std::round(card_width / 1.91f);
}

Rect cover_uv(Vec2 area, Vec2 picture)
{
    if (picture.x <= 0 || picture.y <= 0 || area.x <= 0 || area.y <= 0)
        return Rect::from_min_max({ 0, 0 }, { 1, 1 });
    // For an area of 380 × 199 and a picture of 800 × 800 the ratios are 0.475 and 0.249, so the
    // scale is 0.475. The full width shows, and 199 / 380 = 0.524 of the height, from 0.238 to
    // 0.762.
    float scale = std::max(area.x / picture.x, area.y / picture.y);
    // The share of the picture that stays visible on each axis.
    float u = std::min(area.x / (picture.x * scale), 1.0f);
    // The cap at 1 keeps a rounding error from reaching past the picture's edge.
    float v = std::min(area.y / (picture.y * scale), 1.0f);
    return Rect::from_min_max({ (1 - u) / 2, (1 - v) / 2 }, { (1 + u) / 2, (1 + v) / 2 });
}

std::string link_card_test_id(std::string_view message_id)
{
    return fmt::format("link-card-{}", message_id);
}

void link_preview_card(app::App& app, Ui& ui, app::TimelineMessage const& message,
    std::span<std::string const> mention_names, std::string_view own_name, float width)
{
    auto url = preview_link(message.text, mention_names, own_name, app.base_url());
    if (!url)
        return;
    auto preview = app.link_preview(*url);
    if (!preview)
        return;
    auto const& p = theme::active_palette();
    auto& ctx = ui.ctx();

    float card_width = link_card_width(width);
    std::optional<Picture> picture;
    if (fetchable_preview_picture(preview->image)) {
        app.request_picture(*preview->image);
        if (auto found = app.pictures.find(*preview->image); found != app.pictures.end())
            picture = AppPictures(app).picture_of(found->second);
    }
    // Stays 0 until there is a picture to draw, so no empty area is held open for it.
    float picture_height = picture ? link_card_picture_height(card_width) : 0;

    // 27 is the 15 to the left of the text, where `at` starts below, and 12 to its right.
    float text_width = std::max(card_width - 27, 1.0f);
    std::shared_ptr<Galley const> site;
    if (present(preview->site))
        site = wrapped(ctx, app::upper_case(*preview->site), 11.2f, theme::weight::bold, p.accent_text, text_width);
    auto title = wrapped(ctx, preview->title, 14.4f, theme::weight::bold, p.text, text_width);
    std::shared_ptr<Galley const> description;
    if (present(preview->description))
        description = wrapped(ctx, *preview->description, 12.8f, theme::weight::regular, p.text_secondary, text_width, 2);
    // This sum has to match the way `at` moves down while painting: each optional text brings its
    // own height and a gap of 3.
    float text_height = title->size().y;
    if (site)
        text_height += site->size().y + 3;
    if (description)
        text_height += description->size().y + 3;

    ui.add_space(6);
    Rect allocated = ui.allocate_space({ card_width, picture_height + 10 + text_height + 10 + 1 });
    Response response = ui.interact(allocated, ui.make_id("link-card", message.id), Sense::click_only());
    if (ctx.keeps_widget_names())
        response.test_id(link_card_test_id(message.id));
    if (response.hovered)
        response.on_hover_cursor(Cursor::PointingHand);

    // The space is claimed already, so skipping the painting of a card out of view doesn't move
    // what follows it.
    if (ui.is_rect_visible(allocated)) {
        auto& painter = ui.painter();
        // Only the drawing rises on hover. The sensed rectangle stays put, so a pointer on the
        // lower edge doesn't make the card flicker.
        Rect card = response.hovered ? allocated.translate({ 0, -1 }) : allocated;
        painter.rect_filled(card, card_radius, response.hovered ? p.control_hover : p.control);
        float bar_top = card.top();
        if (picture) {
            Rect area = Rect::from_min_size(card.min, { card_width, picture_height });
            CornerRadii top { card_radius, card_radius, 0, 0 };
            painter.rect_filled(area, top, p.field);
            Rect uv = cover_uv(area.size(), { static_cast<float>(picture->width), static_cast<float>(picture->height) });
            // Cut with the clip already in force, so the picture can't show outside the
            // surrounding region.
            painter.with_clip_rect(area.intersect(painter.clip_rect()))
                .image(picture->texture, area, uv, Color::white(), top);
            bar_top = area.bottom();
        }
        Rect bar = Rect::from_min_max({ card.left(), bar_top }, { card.left() + 3, card.bottom() });
        // Under a picture the bar starts at a straight edge; without one it has to follow the
        // card's upper left corner.
        CornerRadii bar_radii { picture ? 0.0f : card_radius, 0, card_radius, 0 };
        painter.rect_filled(bar, bar_radii, p.border_focus);

        Vec2 at { card.left() + 15, card.top() + picture_height + 10 };
        if (site) {
            painter.galley(at, site);
            at.y += site->size().y + 3;
        }
        painter.galley(at, title);
        at.y += title->size().y;
        if (description)
            painter.galley({ at.x, at.y + 3 }, description);
        // Drawn last, so the border lies over the fill, the picture and the bar.
        painter.rect_stroke(card, card_radius, Stroke { 1, response.hovered ? p.border_strong : p.border });
    }
    // The message's own link, not the preview's url field.
    if (response.clicked)
        app.desktop().open_url(*url);
}

void link_preview_card(app::App& app, Ui& ui, app::TimelineMessage const& message, MessageContext const& context,
    float width)
{
    link_preview_card(app, ui, message, context.mention_names, context.own_name, width);
}

}

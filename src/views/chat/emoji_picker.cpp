/*
 * Draws the emoji picker and hands back the emoji clicked in the current frame. With a catalogue,
 * the search text decides the body: a blank query gives tabs, recent emoji and the groups,
 * anything else gives a grid of hits. The grouping and the last hits stay in the context's memory
 * between frames, while the search text and a pending tab jump live in the app's account state. A
 * tab click stores a group index there, which the same pass takes out and turns into a scroll when
 * that group's caption is laid out.
 */
#include "views/chat/emoji_picker.h"

#include "ui/core/scroll_area.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/sections.h"
#include "ui/kit/text_field.h"
#include "ui/rich/rich_paint.h"
#include "views/chat/chat_slots.h"
#include "views/chat/emoji_search.h"
#include "views/root/app_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace chat {

using ui::Id;
using ui::Rect;
using ui::Sense;

namespace {

    // The catalogue cut into its groups, and the hits of the last query:
    // worked out when the catalogue or the query changes, not every frame.
    struct CatalogueIndex {
        // The views in `groups` and `hits` point into this catalogue. Its address and entry count
        // together stand for its identity.
        records::EmojiData const* data { nullptr };
        std::size_t count { 0 };
        std::vector<std::vector<std::string_view>> groups;
        std::string query;
        std::vector<std::string_view> hits;
    };

    CatalogueIndex& catalogue_index(ui::Context& ctx, records::EmojiData const& data)
    {
        auto& index = ctx.memory().get_or_insert<CatalogueIndex>(Id::make("emoji-catalogue-index"));
        if (index.data != &data || index.count != data.emoji.size()) {
            // Replacing the whole index also drops the stored query and hits, whose views belong
            // to the previous catalogue.
            index = CatalogueIndex { &data, data.emoji.size(), {}, {}, {} };
            index.groups.resize(data.groups.size());
            for (auto const& entry : data.emoji) {
                // An entry without a known group is missing from the sections but can still be a
                // search hit, as the search goes over `data.emoji` itself.
                if (auto g = records::group_index(data, entry))
                    index.groups[*g].push_back(entry.c);
            }
        }
        return index;
    }

    std::span<std::string_view const> hits_of(CatalogueIndex& index, std::string_view query,
        records::EmojiData const& data)
    {
        if (index.query != query || (index.hits.empty() && !query.empty())) {
            index.query = std::string(query);
            index.hits = emoji_search_hits(query, data);
        }
        // The span looks into `index.hits`, so it holds only until another search replaces that
        // vector.
        return index.hits;
    }

    // A hover highlight in a cell or tab.
    void hover_plate(ui::Ui& ui, Rect rect, ui::Response& response)
    {
        if (!response.hovered)
            return;
        response.on_hover_cursor(ui::Cursor::PointingHand);
        // Callers paint the emoji after this, so the plate lies beneath it.
        ui.painter().rect_filled(rect.shrink(1), 8, ui::theme::active_palette().control_hover);
    }

}

std::optional<std::string> emoji_grid(app::App& app, ui::Ui& ui, std::string_view id_salt,
    std::span<std::string_view const> emoji, EmojiGridShape shape)
{
    // Zero columns would divide by zero in the row count, and a negative number would become a
    // huge unsigned one.
    if (emoji.empty() || shape.columns <= 0)
        return std::nullopt;
    std::size_t columns = static_cast<std::size_t>(shape.columns);
    // Rounded up: 17 emoji in 8 columns give (17 + 7) / 8 = 3 rows, the last with a single emoji.
    std::size_t rows = (emoji.size() + columns - 1) / columns;
    Rect grid = ui.allocate_space({ float(columns) * shape.cell, float(rows) * shape.cell });
    // The full grid is already claimed, which is all a measuring pass needs; no cell is sensed or
    // painted in it.
    if (ui.ctx().is_measuring())
        return std::nullopt;

    // Only the rows that meet the visible part are laid out.
    Rect clip = ui.clip_rect();
    // Counted in rows from the top of the grid. With cells of 38 and a visible part from 100 to
    // 250, top is 2 and bottom is 7, so rows 2 to 6 are laid out.
    float top = std::floor((clip.top() - grid.top()) / shape.cell);
    float bottom = std::ceil((clip.bottom() - grid.top()) / shape.cell);
    // Zero and below are sorted out before the cast, because converting a negative float to an
    // unsigned type is undefined. The cap at `rows` covers a visible part that reaches past the
    // grid.
    std::size_t first_row = top <= 0 ? 0 : std::min(rows, static_cast<std::size_t>(top));
    std::size_t end_row = bottom <= 0 ? 0 : std::min(rows, static_cast<std::size_t>(bottom));

    ui::AppPictures pictures(app);
    // Cells are told apart by position within a salted id, so the same emoji can stand in several
    // grids at once without their clicks getting mixed up.
    Id salt = Id::make(id_salt);
    std::optional<std::string> clicked;
    for (std::size_t row = first_row; row < end_row; ++row) {
        for (std::size_t col = 0; col < columns; ++col) {
            std::size_t i = row * columns + col;
            if (i >= emoji.size())
                break;
            Rect cell = Rect::from_min_size(
                { grid.left() + float(col) * shape.cell, grid.top() + float(row) * shape.cell },
                { shape.cell, shape.cell });
            if (!ui.is_rect_visible(cell))
                continue;
            auto response = ui.interact(cell, salt.with(i), Sense::click_only());
            response.labelled(emoji[i]);
            hover_plate(ui, cell, response);
            rich::paint_emoji(pictures, ui.painter(), Rect::from_center_size(cell.center(), { 0.7f * shape.cell, 0.7f * shape.cell }),
                emoji[i]);
            if (response.clicked)
                clicked = std::string(emoji[i]);
        }
    }
    return clicked;
}

Rect emoji_section_label(std::string_view text, ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    return ui::label(ui, text, ui::TextFormat::simple(11.5f, ui::theme::weight::semibold, p.text_muted)).rect;
}

void no_emoji_found_label(ui::Ui& ui)
{
    auto const& p = ui::theme::active_palette();
    ui.add_space(20);
    ui.vertical_centered([&](ui::Ui& centred) {
        ui::label(centred, "No emoji found", ui::TextFormat::simple(13, ui::theme::weight::regular, p.text_muted));
    });
}

void emoji_category_tabs(records::EmojiData const& data, app::App& app, ui::Ui& ui)
{
    // Glyphs and groups are paired by position, so a tab is made only where both exist.
    std::size_t tabs = std::min(category_glyphs.size(), data.groups.size());
    ui::AppPictures pictures(app);
    ui.horizontal([&](ui::Ui& row) {
        row.set_item_spacing_x(0);
        // Divided by the number of glyphs, not of tabs: with fewer groups the tabs keep their
        // width and the row's end stays empty. A row of 300 gives floor(300 / 9) = 33.
        float width = std::floor(row.available_width() / float(category_glyphs.size()));
        for (std::size_t i = 0; i < tabs; ++i) {
            auto [rect, response] = row.allocate_exact_size({ width, 30 }, Sense::click_only());
            response.on_hover_text(data.groups[i]).test_id(fmt::format("emoji-tab-{}", i));
            hover_plate(row, rect, response);
            rich::paint_emoji(pictures, row.painter(), Rect::from_center_size(rect.center(), { 20, 20 }),
                category_glyphs[i]);
            if (response.clicked)
                app.account.emoji_scroll_to = i;
        }
    });
}

void emoji_picker_body(std::string_view query, records::EmojiData const& data, app::App& app, EmojiGridShape shape,
    std::optional<std::string>& picked, std::optional<std::size_t> scroll_target, ui::Ui& ui)
{
    ui.set_item_spacing_y(4);
    auto& index = catalogue_index(ui.ctx(), data);
    // Stores only a real click, so a later grid without one doesn't wipe out the pick of an
    // earlier grid.
    auto take = [&](std::optional<std::string> clicked) {
        if (clicked)
            picked = std::move(clicked);
    };
    if (!query.empty()) {
        auto hits = hits_of(index, query, data);
        if (hits.empty())
            no_emoji_found_label(ui);
        else
            take(emoji_grid(app, ui, "hits", hits, shape));
        return;
    }
    auto const& recent = app.config.recent_emoji;
    if (!recent.empty()) {
        emoji_section_label("Recently used", ui);
        std::vector<std::string_view> texts(recent.begin(), recent.end());
        take(emoji_grid(app, ui, "recent", texts, shape));
        ui.add_space(6);
    }
    for (std::size_t g = 0; g < index.groups.size(); ++g) {
        // `g` keeps counting over empty groups, so it still matches the tab's index and the
        // caption in `data.groups`.
        if (index.groups[g].empty())
            continue;
        Rect caption = emoji_section_label(data.groups[g], ui);
        // An empty target equals no index, so without a tab click nothing scrolls.
        if (scroll_target == g)
            ui.scroll_to_rect(caption, ui::Align::Min);
        take(emoji_grid(app, ui, data.groups[g], index.groups[g], shape));
        ui.add_space(6);
    }
}

std::optional<std::string> emoji_picker(app::App& app, ui::Ui& ui, EmojiPickerArgs const& args)
{
    return emoji_picker(args.width, args.height, args.narrow ? Layout::Narrow : Layout::Wide, app.emoji_data.get(), app,
        { args.columns, args.cell }, ui);
}

std::optional<std::string> emoji_picker(float width, float height, Layout layout, records::EmojiData const* data,
    app::App& app, EmojiGridShape shape, ui::Ui& ui)
{
    std::optional<std::string> picked;
    // A negative size from a very small window is taken as zero.
    Rect area = Rect::from_min_size(ui.available_rect().min, { std::max(0.0f, width), std::max(0.0f, height) });
    ui.allocate_ui_at_rect(area, [&](ui::Ui& content) {
        content.set_item_spacing_y(6);
        if (!data) {
            picked = emoji_grid(app, content, "quick", builtin_emoji, shape);
            return;
        }
        Id search_id = Id::make("emoji-search");
        ui::kit::text_field(content, search_id, app.account.emoji_search, "Search emoji",
            { .icon = ui::icons::Icon::Search, .height = 36, .corner_radius = 255 });
        // In the wide layout typing goes to the search as soon as the picker
        // opens; on a phone-sized window the keyboard would cover the grid.
        if (layout == Layout::Wide && content.ctx().focused_id().is_null())
            content.ctx().request_focus(search_id);
        // Read after the field has been shown, so an edit made there counts in the same frame.
        std::string query = emoji_query(app.account.emoji_search);
        if (query.empty())
            emoji_category_tabs(*data, app, content);
        ui::kit::divider(content);
        // Taken out as it is read, so one click scrolls once and doesn't hold the view at that
        // group in later frames.
        auto scroll_target = std::exchange(app.account.emoji_scroll_to, std::nullopt);
        // Browsing and searching use different ids, so they don't share a scroll position.
        ui::ScrollArea::vertical()
            .id(Id::make("emoji-body", query.empty() ? 1 : 0))
            .max_height(std::max(0.0f, content.available_size().y))
            .show(content, [&](ui::Ui& body) {
                emoji_picker_body(query, *data, app, shape, picked, scroll_target, body);
            });
    });
    return picked;
}

}

/*
 * Measures and paints the admin tables and the titles, cards and pills around them. No object
 * stands for a whole table: table_header and table_row each allocate one piece, work out the full
 * table's rectangle from it and paint only their slice. Every call for one table must therefore
 * pass the same columns, row count and row height, and the pieces must be stacked without gaps.
 * Each piece computes the column starts anew from the table's left edge and width, which keeps the
 * cells aligned.
 */
#include "views/admin/admin_grid.h"

#include "ui/core/paint/painter.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/wordmark.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace ui::admin {

namespace {

// A width of exactly 1 is still a share, as in a table with a single flexible column.
bool is_fixed(Column const& column) { return column.width > 1; }

constexpr float table_radius = 16;

// The table's fill and border, painted clipped to one piece of it.
void paint_background(Painter& painter, TablePiece const& where)
{
    auto const& p = theme::active_palette();
    // Intersecting with the current clip keeps the piece inside whatever area already limits the
    // painter.
    Painter clipped = painter.with_clip_rect(painter.clip_rect().intersect(where.piece));
    // The whole rounded table is filled each time and the clip cuts out the slice, so round
    // corners show only at the table's real ends.
    clipped.rect_filled(where.table, table_radius, p.card);
    Rect band = Rect::from_min_size(where.table.min, { where.table.width(), table_header_height });
    if (band.intersects(where.piece)) {
        Painter banded = clipped.with_clip_rect(clipped.clip_rect().intersect(band));
        // Filling the table's shape, clipped to the band, rounds the band's top corners and leaves
        // its lower edge straight.
        banded.rect_filled(where.table, table_radius, p.control);
    }
    clipped.rect_stroke(where.table, table_radius, Stroke { 1, p.border });
}

std::string upper_ascii(std::string_view text)
{
    std::string out(text);
    // std::toupper is undefined for negative values other than EOF, so a char is made unsigned
    // first.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}

float table_min_width(std::span<Column const> columns)
{
    // The 32 is the 16 points of padding on each side that column_starts also reckons with. Two
    // shares and a fixed 140 need 32 + 110 + 110 + 140 = 392.
    float sum = 32;
    for (auto const& column : columns)
        sum += is_fixed(column) ? column.width : 110;
    return sum;
}

float table_width(std::span<Column const> columns, float room) { return std::max(room, table_min_width(columns)); }

// Shares of 0.6 and 0.4 with a fixed 140, in a width of 572 from left 0, leave 572 - 32 - 140 =
// 400 free. The columns start at 16, 256 and 416, and the last ends at 556, 16 before the edge.
std::vector<float> column_starts(std::span<Column const> columns, float left, float width)
{
    float fixed = 0;
    float shares = 0;
    for (auto const& column : columns) {
        if (is_fixed(column))
            fixed += column.width;
        else
            shares += column.width;
    }
    // When the fixed columns alone overfill the table, the share columns shrink to nothing instead
    // of going negative.
    float free = std::max(0.0f, width - 32 - fixed);
    // Keeps the division below from being by zero when the shares add up to nothing.
    shares = std::max(shares, 0.0001f);
    std::vector<float> starts;
    starts.reserve(columns.size());
    float x = left + 16;
    for (auto const& column : columns) {
        starts.push_back(x);
        x += is_fixed(column) ? column.width : column.width * free / shares;
    }
    return starts;
}

float cell_width(std::vector<float> const& starts, std::size_t column, float table_right)
{
    float end = column + 1 < starts.size() ? starts[column + 1] : table_right;
    // Columns starting at 256 and 416 leave the first of them 150; a column narrower than the gap
    // gets 0.
    return std::max(0.0f, end - starts[column] - 10);
}

TablePiece allocate_header_piece(Ui& ui, std::size_t row_count, float row_height)
{
    Rect piece = ui.allocate_space({ ui.available_width(), table_header_height });
    float height = table_header_height + static_cast<float>(row_count) * row_height;
    return { Rect::from_min_size(piece.min, { piece.width(), height }), piece };
}

TablePiece allocate_row_piece(Ui& ui, std::size_t k, std::size_t row_count, float row_height)
{
    Rect piece = ui.allocate_space({ ui.available_width(), row_height });
    // Counts back from the row to the table's top: row 2 at 300 with rows of 56 gives 300 - 42 -
    // 112 = 146. The rows above need not have been drawn for this.
    float top = piece.top() - table_header_height - static_cast<float>(k) * row_height;
    float height = table_header_height + static_cast<float>(row_count) * row_height;
    return { Rect::from_min_size({ piece.left(), top }, { piece.width(), height }), piece };
}

void table_header(Ui& ui, std::span<Column const> columns, std::size_t row_count, float row_height)
{
    auto where = allocate_header_piece(ui, row_count, row_height);
    paint_table_header(ui, where, columns, column_starts(columns, where.table.left(), where.table.width()));
}

TableRow table_row(Ui& ui, std::span<Column const> columns, std::size_t k, std::size_t row_count, float row_height)
{
    auto where = allocate_row_piece(ui, k, row_count, row_height);
    paint_table_row(ui, where, k + 1 == row_count ? LastRow::Yes : LastRow::No);
    auto starts = column_starts(columns, where.table.left(), where.table.width());
    return { where, std::move(starts) };
}

void TableRow::text(Ui& ui, std::size_t column, std::string_view text, float size, std::uint16_t weight,
    Color colour) const
{
    text_cell(ui, where.piece, starts[column], cell_width(starts, column, right()), text, size, weight, colour);
}

void paint_table_header(Ui& ui, TablePiece const& where, std::span<Column const> columns,
    std::vector<float> const& starts)
{
    auto const& p = theme::active_palette();
    auto& painter = ui.painter();
    // The space is already allocated by now, so leaving out the painting does not move anything.
    if (!ui.is_rect_visible(where.piece))
        return;
    paint_background(painter, where);
    float line_y = where.table.top() + table_header_height;
    // Half a point up, the one-point line lies wholly inside the header band, where the first
    // row's background does not paint over it.
    painter.hline(where.table.left(), where.table.right(), line_y - 0.5f, Stroke { 1, p.border });
    TextFormat format = TextFormat::simple(11, theme::weight::bold, p.text_muted);
    format.letter_spacing = 0.6f;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].label.empty())
            continue;
        auto galley = ui.ctx().layout_simple(upper_ascii(columns[i].label), format);
        // 21 is half the header height, which centres the label in the band.
        painter.galley({ starts[i], where.table.top() + 21 - galley->size().y / 2 }, galley);
    }
}

void paint_table_row(Ui& ui, TablePiece const& where, LastRow last)
{
    auto const& p = theme::active_palette();
    if (!ui.is_rect_visible(where.piece))
        return;
    paint_background(ui.painter(), where);
    if (last == LastRow::No)
        ui.painter().hline(where.table.left(), where.table.right(), where.piece.bottom() - 0.5f, Stroke { 1, p.border });
}

void text_cell(Ui& ui, Rect row, float x, float width, std::string_view text, float size, std::uint16_t weight,
    Color colour)
{
    if (!ui.is_rect_visible(row))
        return;
    // The text is shortened at the same size and weight it is then laid out with, so the measured
    // width holds for what is painted.
    auto galley = kit::text_galley(ui.ctx(), kit::elide(ui.ctx(), text, size, weight, width), size, weight, colour);
    ui.painter().galley({ x, row.center().y - galley->size().y / 2 }, galley);
}

void section_title(Ui& ui, std::string_view title, std::optional<std::size_t> count)
{
    auto const& p = theme::active_palette();
    ui.horizontal([&](Ui& row) {
        row.set_item_spacing_x(8);
        label(row, title, TextFormat::simple(22, theme::weight::bold, p.text));
        if (count)
            label(row, fmt::format("({})", *count), TextFormat::simple(13, theme::weight::regular, p.text_muted));
    });
    ui.add_space(16);
}

void empty_text(Ui& ui, std::string_view text)
{
    TextFormat format = TextFormat::simple(14, theme::weight::regular, theme::active_palette().text_muted);
    format.italic = true;
    label(ui, text, format);
}

Frame card_frame()
{
    auto const& p = theme::active_palette();
    return Frame::none()
        .with_fill(p.card)
        .with_stroke({ 1, p.border })
        .with_rounding(CornerRadii::same(12))
        .with_inner_margin(Margin::same(14));
}

void card_title(Ui& ui, std::string_view name, std::int64_t id)
{
    auto const& p = theme::active_palette();
    ui.horizontal([&](Ui& row) {
        // The number is laid out before the name because its width decides how much room the name
        // gets.
        auto number = kit::text_galley(row.ctx(), fmt::format("#{}", id), 12.5f, theme::weight::regular, p.text_muted);
        // A long name gives way to the number, which stays whole.
        float room = row.available_width() - number->size().x - row.item_spacing().x;
        kit::elided_label(row, name, 15, theme::weight::semibold, p.text, std::max(0.0f, room));
        galley_label(row, number);
    });
}

void type_pill(Ui& ui, float x, float centre_y, bool is_public)
{
    auto const& p = theme::active_palette();
    auto galley = kit::text_galley(ui.ctx(), is_public ? "Public" : "Private", 11, theme::weight::bold,
        is_public ? p.success : p.danger);
    // The pill is 22 high around the given centre, with 8 points on each side of the text. Its
    // width depends on the text, so the layout has to come before the visibility test.
    Rect pill = Rect::from_min_size({ x, centre_y - 11 }, { galley->size().x + 16, 22 });
    if (!ui.is_rect_visible(pill))
        return;
    ui.painter().rect_filled(pill, kit::pill_radius(pill), is_public ? p.success_soft : p.danger_soft);
    ui.painter().galley(pill.center() - galley->size() / 2, galley);
}

}

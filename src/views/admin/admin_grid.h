#pragma once

// The shared pieces of the admin tabs: the section title, the empty line,
// the table grid and the card frame. A table is drawn in pieces (the
// header band and one piece per row), each painting the table's background
// clipped to itself, so that a long table lays out only the rows in view
// and still looks like one rounded card.

#include "ui/core/frame.h"
#include "ui/core/ui.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::admin {

// A table column: a width above 1 is fixed in points, one of at most 1 is
// a share of the width the fixed columns leave.
struct Column {
    std::string_view label;
    float width { 0 };
};

inline constexpr float table_header_height = 42;

// 32 plus every fixed width, and 110 for each share column.
float table_min_width(std::span<Column const> columns);
// The larger of the room and the minimum width.
float table_width(std::span<Column const> columns, float room);
// Where each column starts, from the table's left edge `left`.
std::vector<float> column_starts(std::span<Column const> columns, float left, float width);
// The width a text cell may use: to 10 before the next column, or 10
// before the table's right edge for the last one.
float cell_width(std::vector<float> const& starts, std::size_t column, float table_right);

// The table's whole rectangle seen from one of its pieces.
struct TablePiece {
    Rect table;
    Rect piece;
};
// Allocates the header band (row_count rows of row_height below it) or
// row k across the whole width of `ui`, and tells where the table lies.
TablePiece allocate_header_piece(Ui& ui, std::size_t row_count, float row_height);
TablePiece allocate_row_piece(Ui& ui, std::size_t k, std::size_t row_count, float row_height);

// The header band: the background, the band and the upper-cased labels.
void paint_table_header(Ui& ui, TablePiece const& where, std::span<Column const> columns,
    std::vector<float> const& starts);
// A row's part of the background, and the line below it unless it is last.
enum class LastRow : std::uint8_t {
    No,
    Yes,
};
void paint_table_row(Ui& ui, TablePiece const& where, LastRow last);

// The header band of a table of `row_count` rows, allocated and painted.
void table_header(Ui& ui, std::span<Column const> columns, std::size_t row_count, float row_height);

// Row k of a table of `row_count` rows, allocated and painted, with where
// its columns start; the tab draws the cells.
struct TableRow {
    TablePiece where;
    std::vector<float> starts;

    Rect rect() const { return where.piece; }
    float right() const { return where.table.right(); }
    // A text cell of `column` (see text_cell).
    void text(Ui& ui, std::size_t column, std::string_view text, float size, std::uint16_t weight,
        Color colour) const;
};
TableRow table_row(Ui& ui, std::span<Column const> columns, std::size_t k, std::size_t row_count, float row_height);

// A one-line text cell, shortened with "…" to `width`, left at `x` and
// centred on the row.
void text_cell(Ui& ui, Rect row, float x, float width, std::string_view text, float size, std::uint16_t weight,
    Color colour);

// The heading of a tab, with "({})" after it when a count is given, and
// 16 points below.
void section_title(Ui& ui, std::string_view title, std::optional<std::size_t> count);
void empty_text(Ui& ui, std::string_view text);

// The narrow layout's card frame.
Frame card_frame();
// One card of the narrow layout and the gap below it.
template<typename Body>
void card(Ui& ui, Body&& body)
{
    card_frame().show(ui, std::forward<Body>(body));
    ui.add_space(10);
}
// The card's first line: the name and "#{}" with the id.
void card_title(Ui& ui, std::string_view name, std::int64_t id);

// The type pill of a room row, from its left edge and vertical centre.
void type_pill(Ui& ui, float x, float centre_y, bool is_public);

}

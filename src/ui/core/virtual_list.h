#pragma once

// A vertical scroll area over a long list of rows of varying height that
// lays out only the rows in view plus an overscan margin. Each row's height
// is measured when it is drawn and cached by its key at the list's width;
// rows never drawn count with an estimated height. A prefix-sum tree over
// the heights finds the first row in view and any row's offset in
// O(log n), so a frame costs the same for 100 rows as for 100,000.
//
// The view keeps still while rows change around it: the row at the top of
// the view (the anchor) stays where it is on screen when rows are inserted
// above it or change height, and rows above the anchor that come into the
// overscan are measured before anything is placed, so nothing jumps. A list
// may instead stick to its end (a chat following its newest message), or
// bring one key into view at the top, centre or bottom.
//
//     auto out = VirtualList(ui.make_id("members"))
//         .estimated_row_height(44)
//         .show(ui, members.size(),
//             [&](size_t i) { return RowId { Id::make(members[i].key), members[i].revision }; },
//             [&](Ui& row, size_t i) { member_row(row, members[i]); });

#include "ui/core/scroll_area.h"
#include "util/function_ref.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ui {

// A row's identity for the list: a stable key (a message id, a room id;
// never the row's position) and a version that changes whenever what the
// row shows changes, including what it takes from its neighbours (a
// message that starts or continues a group). A row is measured again when
// its version or the list's width changes.
struct RowId {
    Id key;
    uint64_t version { 0 };
};

// Where content shorter than the view stands.
enum class ShortContent : uint8_t {
    AtStart,
    // At the bottom of the view (a short conversation).
    AtEnd,
};

struct VirtualListOutput {
    ScrollAreaOutput scroll;
    // The rows drawn this frame: [first_drawn, end_drawn).
    size_t first_drawn { 0 };
    size_t end_drawn { 0 };
    // Rows laid out without being shown, to learn their height before the
    // rows below them were placed.
    size_t measured { 0 };
    // The key asked for with scroll_to() is one of the rows.
    bool target_found { false };
    // The view ends within `at_end_tolerance` of the content's end.
    bool at_end { false };
};

class VirtualList {
public:
    explicit VirtualList(Id id)
        : m_id(id)
    {
    }

    // The height assumed for rows not measured yet.
    VirtualList& estimated_row_height(float h)
    {
        m_estimate = h;
        return *this;
    }
    // How far beyond the view's edges rows are still laid out (points).
    VirtualList& overscan(float px)
    {
        m_overscan = px;
        return *this;
    }
    VirtualList& max_height(float h)
    {
        m_max_height = h;
        return *this;
    }
    // The view follows the end of the content in this frame.
    VirtualList& stick_to_end(bool stick)
    {
        m_stick = stick;
        return *this;
    }
    // Brings the row with this key into view in this frame: its top at the
    // view's top (Align::Min), centred, its bottom at the view's bottom
    // (Align::Max), or by the least movement without an alignment; `margin`
    // keeps that much room between the row and the view's edge. Takes
    // precedence over sticking to the end.
    VirtualList& scroll_to(Id key, std::optional<Align> align, float margin = 0)
    {
        m_target = Target { key, align, margin };
        return *this;
    }
    // Imposes an offset in this frame (ignored while scrolling to a key).
    VirtualList& scroll_offset(float offset)
    {
        m_offset = offset;
        return *this;
    }
    VirtualList& short_content(ShortContent where)
    {
        m_short = where;
        return *this;
    }
    // Bump when rows were inserted, removed or reordered other than at the
    // two ends of the list (changes at the ends are found without it).
    VirtualList& revision(uint64_t revision)
    {
        m_revision = revision;
        return *this;
    }
    VirtualList& at_end_tolerance(float px)
    {
        m_end_tolerance = px;
        return *this;
    }

    // Draws the list in the room left in `ui`. `row_id` and `draw_row` are
    // called for the rows the frame needs only. A row is drawn top-down in
    // a region as wide as the list whose ids are salted with the row's key;
    // its height is what it allocates. A row may be drawn a second time in
    // a frame to be measured: then its region is invisible and senses
    // nothing, and ui.ctx().is_measuring() is true.
    VirtualListOutput show(Ui& ui, size_t count, util::FunctionRef<RowId(size_t)> row_id,
        util::FunctionRef<void(Ui&, size_t)> draw_row) const;

    // Forgets every measured height of a list (after a change of fonts or
    // text size that its rows do not see in their versions).
    static void forget_heights(Context& ctx, Id id);
    // Where a row lies in the list's content (its top and height, measured
    // or estimated) as of the last frame; none for a key not in the list.
    struct RowPlace {
        size_t index { 0 };
        double top { 0 };
        float height { 0 };
        bool measured { false };
    };
    static std::optional<RowPlace> place_of(Context const& ctx, Id id, Id key);

private:
    struct Target {
        Id key;
        std::optional<Align> align;
        float margin { 0 };
    };

    Id m_id;
    float m_estimate { 40 };
    float m_overscan { 200 };
    std::optional<float> m_max_height;
    bool m_stick { false };
    std::optional<Target> m_target;
    std::optional<float> m_offset;
    ShortContent m_short { ShortContent::AtStart };
    uint64_t m_revision { 0 };
    float m_end_tolerance { 6 };
};

}

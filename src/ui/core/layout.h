#pragma once

// How a Ui region places the items allocated in it: a main direction, what
// happens on the cross axis (alignment, justification) and whether
// horizontal rows wrap.

#include <cstdint>

namespace ui {

enum class Direction : uint8_t {
    LeftToRight,
    RightToLeft,
    TopDown,
    BottomUp,
};

enum class Align : uint8_t {
    Min,
    Center,
    Max,
};

struct Layout {
    Direction main_dir { Direction::TopDown };
    // Horizontal layouts only: start a new row when an item does not fit.
    bool main_wrap { false };
    // With main_justify, an item's frame takes all the room left on the main
    // axis and the item is placed in it by main_align (centring one item).
    Align main_align { Align::Min };
    bool main_justify { false };
    Align cross_align { Align::Min };
    // Items take the whole cross extent of the region.
    bool cross_justify { false };

    static constexpr Layout top_down(Align cross = Align::Min) { return { Direction::TopDown, false, Align::Min, false, cross, false }; }
    static constexpr Layout bottom_up(Align cross = Align::Min) { return { Direction::BottomUp, false, Align::Min, false, cross, false }; }
    static constexpr Layout left_to_right(Align cross = Align::Center) { return { Direction::LeftToRight, false, Align::Min, false, cross, false }; }
    static constexpr Layout right_to_left(Align cross = Align::Center) { return { Direction::RightToLeft, false, Align::Min, false, cross, false }; }
    // One item centred in all the room there is.
    static constexpr Layout centered(Direction dir = Direction::TopDown)
    {
        return { dir, false, Align::Center, true, Align::Center, false };
    }

    constexpr Layout with_main_wrap(bool wrap) const
    {
        Layout l = *this;
        l.main_wrap = wrap;
        return l;
    }
    constexpr Layout with_cross_align(Align a) const
    {
        Layout l = *this;
        l.cross_align = a;
        return l;
    }
    constexpr Layout with_cross_justify(bool j) const
    {
        Layout l = *this;
        l.cross_justify = j;
        return l;
    }
    constexpr Layout with_main_align(Align a) const
    {
        Layout l = *this;
        l.main_align = a;
        return l;
    }
    constexpr Layout with_main_justify(bool j) const
    {
        Layout l = *this;
        l.main_justify = j;
        return l;
    }
    constexpr bool is_horizontal() const { return main_dir == Direction::LeftToRight || main_dir == Direction::RightToLeft; }
    constexpr bool is_vertical() const { return !is_horizontal(); }
    constexpr bool operator==(Layout const&) const = default;
};

}

#pragma once

// The segmented tab strip: a pill-shaped track with one tab per item, the
// selected one in the accent gradient.

#include "ui/kit/kit_paint.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ui {
class Ui;
}

namespace ui::kit {

struct SegmentItem {
    std::string label;
    // A count pill after the label; 0 shows none.
    uint64_t count { 0 };
    Icon icon { no_icon };
};

// Gives the index of the tab clicked in this frame (the last one when
// several report a click), or none.
std::optional<size_t> segmented(Ui& ui, std::span<SegmentItem const> items, size_t selected, float height, float font_size);

}

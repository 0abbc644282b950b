#pragma once

// Sizes that a layer or frame learns only after drawing its content (areas,
// modals): kept per id for the next frame, which positions by them.

#include "ui/core/context.h"

#include <cmath>
#include <optional>

namespace ui {

struct MeasuredSize {
    Vec2 size;
};

inline std::optional<Vec2> last_measured_size(Context& ctx, Id id)
{
    if (auto m = ctx.memory().get_temp<MeasuredSize>(id))
        return m->size;
    return std::nullopt;
}

// Stores this frame's size; a size that changed asks for one more frame,
// because whatever is placed by it has moved.
inline void remember_measured_size(Context& ctx, Id id, Vec2 size)
{
    Vec2 previous = last_measured_size(ctx, id).value_or(Vec2 {});
    if (std::abs(previous.x - size.x) > 0.5f || std::abs(previous.y - size.y) > 0.5f)
        ctx.request_repaint();
    ctx.memory().insert_temp(id, MeasuredSize { size });
}

}

/*
 * Finds the drawable id through a checked cast; other texture types give none.
 */
#include "views/root/gui_texture.h"

namespace ui {

std::optional<TextureId> texture_id(app::Texture const& texture)
{
    if (auto const* ours = dynamic_cast<GuiTexture const*>(&texture))
        return ours->id();
    return std::nullopt;
}

}

#pragma once

// A picture uploaded into the scene's own texture cache, in the form the
// App keeps pictures and thumbnails.

#include "views/root/gui_texture.h"

#include <cstdint>
#include <optional>

namespace tour {

class SceneTexture final : public ui::GuiTexture {
public:
    SceneTexture(std::uint32_t width, std::uint32_t height, ui::TextureId id)
        : ui::GuiTexture("tour", width, height)
        , m_id(id)
    {
    }
    std::optional<ui::TextureId> id() const override { return m_id; }

private:
    ui::TextureId m_id;
};

}

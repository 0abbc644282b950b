#pragma once

// A texture as the window's uploader makes them, for view tests that need a
// picture the views can draw: drawable once uploaded (an id), or still
// waiting for its upload (none).

#include "views/root/gui_texture.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace views_test {

class UploadedTexture final : public ui::GuiTexture {
public:
    UploadedTexture(std::uint32_t width, std::uint32_t height, std::optional<ui::TextureId> id)
        : ui::GuiTexture("test", width, height)
        , m_id(id)
    {
    }
    std::optional<ui::TextureId> id() const override { return m_id; }

private:
    std::optional<ui::TextureId> m_id;
};

inline app::TextureHandle uploaded(std::uint32_t width, std::uint32_t height, std::optional<uintptr_t> id)
{
    return std::make_shared<UploadedTexture const>(width, height, id ? std::optional(ui::TextureId { *id }) : std::nullopt);
}

}

#pragma once

// The App keeps pictures as app::Texture handles; drawing needs the
// renderer's texture behind them. The window's texture uploader makes
// handles of this type, and texture_id finds the drawable texture again.

#include "app/gui.h"
#include "ui/core/paint/shapes.h"

#include <optional>

namespace ui {

class GuiTexture : public app::Texture {
public:
    using app::Texture::Texture;
    // None while the upload waits for the next frame, or when it failed.
    virtual std::optional<TextureId> id() const = 0;
};

// The drawable texture behind an App texture; none for a texture the
// window did not make, or whose upload has not happened yet.
std::optional<TextureId> texture_id(app::Texture const& texture);

}

#pragma once

// Textures in OpenGL for the window shell: pictures as RGBA8 with linear
// filtering, clamped edges and no mipmaps, and the font atlas through
// ImGui's OpenGL 3 renderer.

#include "ui/core/render_backend.h"

namespace ui::shell {

class GlBackend final : public RenderBackend {
public:
    TextureId create_texture(ImageData const& image, TextureOptions options) override;
    void destroy_texture(TextureId texture) override;
    void upload_font_atlas(ImFontAtlas& atlas) override;
    // False until the renderer exists; uploads wait until then.
    void set_ready(bool ready) { m_ready = ready; }

private:
    bool m_ready { false };
};

// The back buffer of the current frame as RGBA, top row first.
ImageData read_back_buffer(int width, int height);

}

#pragma once

// Textures in OpenGL for the window shell: pictures as RGBA8 with linear
// filtering, clamped edges and no mipmaps, and the font atlas as one
// coverage byte a texel that the renderer reads as white with alpha.

#include "ui/core/render_backend.h"

namespace ui::shell {

class GlBackend final : public RenderBackend {
public:
    GlBackend() = default;
    ~GlBackend() override;
    GlBackend(GlBackend const&) = delete;
    GlBackend& operator=(GlBackend const&) = delete;
    TextureId create_texture(ImageData const& image, TextureOptions options) override;
    void destroy_texture(TextureId texture) override;
    void upload_font_atlas(ImFontAtlas& atlas) override;
    // False until the renderer exists; uploads wait until then.
    void set_ready(bool ready) { m_ready = ready; }
    // Moves on whenever an id a frame refers to may show other pixels than
    // before: a freed texture's name is handed out again, and the font
    // atlas is uploaded anew.
    uint64_t texture_generation() const { return m_generation; }

private:
    bool m_ready { false };
    uint64_t m_generation { 0 };
    unsigned m_font_texture { 0 };
};

// The back buffer of the current frame as RGBA, top row first.
ImageData read_back_buffer(int width, int height);

}

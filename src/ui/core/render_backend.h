#pragma once

// Where textures live: the window shell's OpenGL implementation, or the
// headless one that tests use (which keeps no pixels but hands out ids).

#include "ui/core/paint/shapes.h"

#include <cstdint>
#include <vector>

struct ImFontAtlas;

namespace ui {

// 8-bit RGBA pixels with straight (not premultiplied) alpha, row by row.
struct ImageData {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> rgba;

    bool is_empty() const { return width <= 0 || height <= 0; }
};

enum class TextureFilter : uint8_t {
    Linear,
    Nearest,
};

struct TextureOptions {
    TextureFilter filter { TextureFilter::Linear };
    // Edges are clamped (never repeated) and there are no mipmaps.
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual TextureId create_texture(ImageData const& image, TextureOptions options) = 0;
    virtual void destroy_texture(TextureId texture) = 0;
    // Uploads a freshly built font atlas and sets its texture id.
    virtual void upload_font_atlas(ImFontAtlas& atlas) = 0;
};

class HeadlessBackend final : public RenderBackend {
public:
    TextureId create_texture(ImageData const& image, TextureOptions options) override;
    void destroy_texture(TextureId texture) override;
    void upload_font_atlas(ImFontAtlas& atlas) override;

    size_t live_textures() const { return m_live; }
    int atlas_width() const { return m_atlas_width; }
    int atlas_height() const { return m_atlas_height; }

private:
    uintptr_t m_next { 1 };
    size_t m_live { 0 };
    int m_atlas_width { 0 };
    int m_atlas_height { 0 };
};

}

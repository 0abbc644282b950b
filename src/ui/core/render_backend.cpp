#include "ui/core/render_backend.h"

#include <imgui.h>

namespace ui {

TextureId HeadlessBackend::create_texture(ImageData const&, TextureOptions)
{
    ++m_live;
    return { m_next++ };
}

void HeadlessBackend::destroy_texture(TextureId texture)
{
    if (!texture.is_none() && m_live > 0)
        --m_live;
}

void HeadlessBackend::upload_font_atlas(ImFontAtlas& atlas)
{
    // Building the pixels on the CPU proves the atlas is complete; the
    // texture id only has to be distinct from image textures.
    unsigned char* pixels = nullptr;
    atlas.GetTexDataAsAlpha8(&pixels, &m_atlas_width, &m_atlas_height);
    atlas.SetTexID(reinterpret_cast<ImTextureID>(uintptr_t(0xA71A5)));
}

}

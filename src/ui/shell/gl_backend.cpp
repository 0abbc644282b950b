/*
 * Creates and deletes OpenGL textures, supplies Dear ImGui's font atlas texture and reads the
 * drawn frame back as an image. Every operation that reaches GL needs the context current. The
 * generation counter moves on when a texture is destroyed or the atlas is replaced, while creating
 * a texture leaves it alone. The font texture belongs to the backend; textures handed out by id
 * are deleted only through the destroy call.
 */
#include "ui/shell/gl_backend.h"

#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <vector>

#ifndef GL_CLAMP_TO_EDGE
// Some platforms' GL header stops at version 1.1 and lacks these later constants.
#    define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_R8
#    define GL_R8 0x8229
#endif
#ifndef GL_TEXTURE_SWIZZLE_RGBA
#    define GL_TEXTURE_SWIZZLE_RGBA 0x8E46
#endif
#ifndef GL_MAJOR_VERSION
#    define GL_MAJOR_VERSION 0x821B
#    define GL_MINOR_VERSION 0x821C
#endif

namespace ui::shell {

TextureId GlBackend::create_texture(ImageData const& image, TextureOptions options)
{
    // An empty image gets the none id, which `destroy_texture` ignores.
    if (image.is_empty())
        return {};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint filter = options.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    // Only one level is uploaded. GL's default minifying filter expects mipmaps and would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return { static_cast<uintptr_t>(texture) };
}

void GlBackend::destroy_texture(TextureId texture)
{
    if (texture.is_none())
        return;
    auto name = static_cast<GLuint>(texture.value);
    glDeleteTextures(1, &name);
    // GL may give a deleted name to a new texture, so the same id can later mean other pixels.
    ++m_generation;
}

namespace {

// Texture swizzles are core from OpenGL 3.3 on.
bool has_swizzle()
{
    // A context older than 3.0 does not know these queries and leaves the zeros, which count as no
    // swizzle. 3.2 fails the test; 3.3 and 4.0 pass.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 3 || (major == 3 && minor >= 3);
}

}

GlBackend::~GlBackend()
{
    if (m_font_texture)
        glDeleteTextures(1, &m_font_texture);
}

void GlBackend::upload_font_atlas(ImFontAtlas& atlas)
{
    if (!m_ready)
        return;
    ++m_generation;
    // The renderer's own font texture (made when it started) is replaced.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    if (m_font_texture)
        glDeleteTextures(1, &m_font_texture);
    // A new texture each time starts with the default swizzle, so the RGBA branch never inherits
    // the one set for coverage.
    glGenTextures(1, &m_font_texture);
    glBindTexture(GL_TEXTURE_2D, m_font_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed: with GL's default alignment of 4, a one-byte row 5 wide would be
    // read as 8 bytes. The row length is reset for the same reason.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    // An atlas with coloured glyphs needs all four channels. For coverage alone, 1024 by 1024
    // texels take 1 MiB instead of 4.
    if (!atlas.TexPixelsUseColors && has_swizzle()) {
        // Glyph coverage only: one byte a texel, read as white with that
        // alpha, which is what the renderer's RGBA atlas holds, in a
        // quarter of the memory.
        GLint const swizzle[] = { GL_ONE, GL_ONE, GL_ONE, GL_RED };
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    } else {
        atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(m_font_texture)));
    // The texture holds the pixels now; every rebuild bakes them anew.
    atlas.ClearTexData();
}

ImageData read_back_buffer(int width, int height)
{
    ImageData image;
    if (width <= 0 || height <= 0)
        return image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    std::vector<uint8_t> rows(image.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first and the image starts at the top: with height 3, row 0 is
        // copied from row 2.
        auto const* from = rows.data() + static_cast<size_t>(height - 1 - y) * stride;
        auto* to = image.rgba.data() + static_cast<size_t>(y) * stride;
        for (size_t i = 0; i < stride; i += 4) {
            to[i] = from[i];
            to[i + 1] = from[i + 1];
            to[i + 2] = from[i + 2];
            // The frame buffer's alpha is left over from blending, so the image is made opaque.
            to[i + 3] = 255;
        }
    }
    return image;
}

}

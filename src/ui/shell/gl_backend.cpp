#include "ui/shell/gl_backend.h"

#include <GL/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <vector>

#ifndef GL_CLAMP_TO_EDGE
#    define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace ui::shell {

TextureId GlBackend::create_texture(ImageData const& image, TextureOptions options)
{
    if (image.is_empty())
        return {};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint filter = options.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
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
    ++m_generation;
}

void GlBackend::upload_font_atlas(ImFontAtlas&)
{
    if (!m_ready)
        return;
    ++m_generation;
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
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
        auto const* from = rows.data() + static_cast<size_t>(height - 1 - y) * stride;
        auto* to = image.rgba.data() + static_cast<size_t>(y) * stride;
        for (size_t i = 0; i < stride; i += 4) {
            to[i] = from[i];
            to[i + 1] = from[i + 1];
            to[i + 2] = from[i + 2];
            to[i + 3] = 255;
        }
    }
    return image;
}

}

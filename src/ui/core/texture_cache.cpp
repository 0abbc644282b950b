/*
 * Turns registered or already decoded pictures into backend textures and keeps them by key. load
 * decodes and uploads on the first request and then answers from the map, while load_image skips
 * the stored bytes and replaces what its key held. Callers get copies of the entries, but the
 * textures belong to the cache and end with forget, a replacement or the cache itself.
 */
#include "ui/core/texture_cache.h"

#include "ui/core/image/image_decode.h"

#include <fmt/format.h>

namespace ui {

TextureCache::TextureCache(RenderBackend& backend)
    : m_backend(backend)
{
}

// The backend is held by reference and must outlive the cache.
TextureCache::~TextureCache()
{
    for (auto& [key, texture] : m_textures)
        m_backend.destroy_texture(texture.texture);
}

// The key "icon" at 16 by 24 becomes "icon@16x24"; forget relies on the '@'.
std::string TextureCache::texture_key(std::string_view key, std::optional<PixelSize> size)
{
    if (!size)
        return std::string(key);
    return fmt::format("{}@{}x{}", key, size->width, size->height);
}

void TextureCache::register_bytes(std::string key, std::span<uint8_t const> bytes)
{
    if (m_bytes.contains(key))
        return;
    m_bytes.emplace(std::move(key), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool TextureCache::has_bytes(std::string_view key) const
{
    return m_bytes.contains(std::string(key));
}

// The size becomes part of the key as given, so a raster picture is found only without one.
std::optional<TexturePoll> TextureCache::find(std::string_view key, std::optional<PixelSize> size) const
{
    auto it = m_textures.find(texture_key(key, size));
    if (it == m_textures.end())
        return std::nullopt;
    return it->second;
}

TexturePoll TextureCache::load(std::string_view key, std::optional<PixelSize> size, TextureOptions options)
{
    auto bytes_it = m_bytes.find(std::string(key));
    bool svg = bytes_it != m_bytes.end() && sniff_image_format(bytes_it->second) == ImageFormat::Svg;
    // Raster pictures drop the size, so one texture serves every request.
    std::optional<PixelSize> texture_size = svg ? size : std::nullopt;
    std::string tkey = texture_key(key, texture_size);
    // On a hit the options of this request have no effect.
    if (auto it = m_textures.find(tkey); it != m_textures.end())
        return it->second;
    TexturePoll failed;
    failed.state = TextureState::Failed;
    if (bytes_it == m_bytes.end()) {
        failed.error = fmt::format("nothing is registered under {}", key);
        return failed;
    }
    util::Expected<ImageData, std::string> image = util::unexpected(std::string());
    if (svg) {
        if (!size) {
            failed.error = "an SVG document needs a pixel size";
            return failed;
        }
        image = rasterize_svg(bytes_it->second, size->width, size->height);
    } else {
        image = decode_image(bytes_it->second);
    }
    if (!image) {
        failed.error = image.error();
        return failed;
    }
    TexturePoll ready;
    ready.state = TextureState::Ready;
    ready.texture = m_backend.create_texture(*image, options);
    ready.width = image->width;
    ready.height = image->height;
    m_textures[tkey] = ready;
    return ready;
}

TexturePoll TextureCache::load_image(std::string_view key, ImageData const& image, TextureOptions options)
{
    std::string tkey(key);
    // The old texture goes before the new pixels are checked, so a failed call leaves nothing
    // under the key.
    if (auto it = m_textures.find(tkey); it != m_textures.end()) {
        m_backend.destroy_texture(it->second.texture);
        m_textures.erase(it);
    }
    TexturePoll poll;
    // Four bytes per pixel: 2 by 3 needs 24. The cast makes the product size_t, so large pictures
    // do not overflow int.
    if (image.is_empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        poll.state = TextureState::Failed;
        poll.error = "the picture has no pixels";
        return poll;
    }
    poll.state = TextureState::Ready;
    poll.texture = m_backend.create_texture(image, options);
    poll.width = image.width;
    poll.height = image.height;
    m_textures[tkey] = poll;
    return poll;
}

void TextureCache::forget(std::string_view key)
{
    std::erase_if(m_textures, [&](auto& entry) {
        // Forgetting "icon" also drops "icon@16x16" but not "icons". The length test comes first,
        // so the index stays in range.
        bool same = entry.first == key || (entry.first.size() > key.size() && entry.first.starts_with(key) && entry.first[key.size()] == '@');
        if (same)
            m_backend.destroy_texture(entry.second.texture);
        return same;
    });
    m_bytes.erase(std::string(key));
}

}

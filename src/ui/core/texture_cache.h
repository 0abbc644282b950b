#pragma once

// Textures by key: pictures registered as bytes under a "bytes://" key (or
// handed over decoded) and uploaded once. SVG documents are rasterised at
// the exact pixel size asked for, one texture per (key, size). Textures are
// linearly filtered, clamped at the edges and have no mipmaps. A failed load
// is not remembered, so the next request tries again.

#include "ui/core/render_backend.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

enum class TextureState : uint8_t {
    Pending,
    Ready,
    Failed,
};

struct TexturePoll {
    TextureState state { TextureState::Pending };
    TextureId texture;
    int width { 0 };
    int height { 0 };
    std::string error;

    bool is_ready() const { return state == TextureState::Ready; }
};

struct PixelSize {
    int width { 0 };
    int height { 0 };
    bool operator==(PixelSize const&) const = default;
};

class TextureCache {
public:
    explicit TextureCache(RenderBackend& backend);
    ~TextureCache();
    TextureCache(TextureCache const&) = delete;
    TextureCache& operator=(TextureCache const&) = delete;

    // Registers the bytes of a picture; registering a key again does nothing.
    void register_bytes(std::string key, std::span<uint8_t const> bytes);
    bool has_bytes(std::string_view key) const;
    // The texture of registered bytes, decoded and uploaded on the first
    // request. SVG needs `size`; raster pictures ignore it.
    TexturePoll load(std::string_view key, std::optional<PixelSize> size = std::nullopt, TextureOptions options = {});
    // Uploads pixels decoded elsewhere under a key (replacing a texture
    // already kept under it).
    TexturePoll load_image(std::string_view key, ImageData const& image, TextureOptions options = {});
    // The texture kept under a key, if any.
    std::optional<TexturePoll> find(std::string_view key, std::optional<PixelSize> size = std::nullopt) const;
    void forget(std::string_view key);
    size_t texture_count() const { return m_textures.size(); }

private:
    static std::string texture_key(std::string_view key, std::optional<PixelSize> size);

    RenderBackend& m_backend;
    std::unordered_map<std::string, std::vector<uint8_t>> m_bytes;
    std::unordered_map<std::string, TexturePoll> m_textures;
};

}

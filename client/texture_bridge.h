#pragma once

// Textures for the App, which uploads decoded pictures from its "decode"
// thread as well as from the UI thread. OpenGL may only be called on the UI
// thread, so an upload from elsewhere is queued and done at the start of the
// next frame; a texture released elsewhere is freed the same way. Uploads on
// the UI thread happen at once, so a preview made while drawing can be shown
// in the same frame. Its handles are ui::GuiTexture, which ui::texture_id
// turns back into drawable textures.

#include "app/gui.h"
#include "ui/core/render_backend.h"
#include "views/root/gui_texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace client {

class TextureBridge : public std::enable_shared_from_this<TextureBridge> {
public:
    // Must be made on the UI thread, which owns the backend. `wake` asks for
    // a frame (from any thread) so that a queued upload is not left waiting.
    static std::shared_ptr<TextureBridge> create(ui::RenderBackend& backend, std::function<void()> wake);

    TextureBridge(TextureBridge const&) = delete;
    TextureBridge& operator=(TextureBridge const&) = delete;

    // Any thread. A picture whose pixel buffer does not match its size gives
    // a texture that never becomes drawable.
    app::TextureHandle upload(std::string name, app::RgbaImage image);

    // UI thread, at the start of a frame: queued uploads and releases.
    void pump();

    // UI thread, once nothing will draw any more: frees what was released,
    // then stops touching the backend. Textures still held afterwards end
    // with the window's graphics context.
    void detach();

    std::size_t waiting_uploads() const;

private:
    TextureBridge(ui::RenderBackend& backend, std::function<void()> wake);

    class Texture;
    struct Entry {
        std::optional<ui::ImageData> pending;
        ui::TextureId id;
    };

    bool on_ui_thread() const { return std::this_thread::get_id() == m_ui_thread; }
    void release(std::uint64_t handle);
    std::optional<ui::TextureId> find(std::uint64_t handle) const;

    ui::RenderBackend& m_backend;
    std::function<void()> m_wake;
    std::thread::id m_ui_thread;

    mutable std::mutex m_mutex;
    bool m_attached { true };
    std::uint64_t m_next_handle { 1 };
    std::unordered_map<std::uint64_t, Entry> m_entries;
    std::vector<ui::TextureId> m_released;
};

}

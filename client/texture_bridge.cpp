/*
 * Maps numeric handles to backend textures under one mutex. An upload records an entry and returns
 * a shared object that finds its texture by handle; on the UI thread the texture is made at once,
 * elsewhere the pixels wait in the entry until pump(). Destroying the object erases the entry and
 * destroys the texture, or queues its id for pump() when that happens on another thread. After
 * detach() the backend is no longer called, though handles may still be created and dropped.
 */
#include "client/texture_bridge.h"

#include "log/log.h"

namespace client {

class TextureBridge::Texture final : public ui::GuiTexture {
public:
    Texture(std::string name, std::uint32_t width, std::uint32_t height, std::shared_ptr<TextureBridge> bridge,
        std::uint64_t handle)
        : ui::GuiTexture(std::move(name), width, height)
        , m_bridge(std::move(bridge))
        , m_handle(handle)
    {
    }
    // This takes the bridge's mutex, so the last reference must not be dropped while that mutex is
    // held.
    ~Texture() override { m_bridge->release(m_handle); }

    // Looked up afresh on each call, because a queued upload has no id until pump() has run.
    std::optional<ui::TextureId> id() const override { return m_bridge->find(m_handle); }

private:
    std::shared_ptr<TextureBridge> m_bridge;
    std::uint64_t m_handle;
};

std::shared_ptr<TextureBridge> TextureBridge::create(ui::RenderBackend& backend, std::function<void()> wake)
{
    return std::shared_ptr<TextureBridge>(new TextureBridge(backend, std::move(wake)));
}

// The constructing thread is recorded as the UI thread, which on_ui_thread() compares against.
TextureBridge::TextureBridge(ui::RenderBackend& backend, std::function<void()> wake)
    : m_backend(backend)
    , m_wake(std::move(wake))
    , m_ui_thread(std::this_thread::get_id())
{
}

app::TextureHandle TextureBridge::upload(std::string name, app::RgbaImage image)
{
    std::uint64_t handle;
    bool queued = false;
    {
        std::lock_guard lock(m_mutex);
        handle = m_next_handle++;
        Entry entry;
        // The width is widened first so that the product is computed in 64 bits; a 2x3 picture
        // needs 2 * 3 * 4 = 24 bytes.
        auto expected = std::uint64_t(image.width) * image.height * 4;
        if (image.width == 0 || image.height == 0 || image.pixels.size() != expected) {
            logging::logger(logging::ui).warn("texture {}: {} bytes do not make {}x{} pixels", name,
                image.pixels.size(), image.width, image.height);
        } else if (m_attached) {
            ui::ImageData pixels { static_cast<int>(image.width), static_cast<int>(image.height),
                std::move(image.pixels) };
            if (on_ui_thread()) {
                entry.id = m_backend.create_texture(pixels, {});
            } else {
                entry.pending = std::move(pixels);
                queued = true;
            }
        }
        m_entries.emplace(handle, std::move(entry));
    }
    // Called after the lock is released, so a wake that leads back into the bridge cannot
    // deadlock.
    if (queued && m_wake)
        m_wake();
    return std::make_shared<Texture const>(std::move(name), image.width, image.height, shared_from_this(), handle);
}

void TextureBridge::pump()
{
    std::lock_guard lock(m_mutex);
    if (!m_attached)
        return;
    for (auto& [handle, entry] : m_entries) {
        if (entry.pending) {
            entry.id = m_backend.create_texture(*entry.pending, {});
            entry.pending.reset();
        }
    }
    for (auto id : m_released)
        m_backend.destroy_texture(id);
    m_released.clear();
}

void TextureBridge::detach()
{
    std::lock_guard lock(m_mutex);
    for (auto id : m_released)
        m_backend.destroy_texture(id);
    m_released.clear();
    for (auto& [handle, entry] : m_entries)
        entry.pending.reset();
    m_attached = false;
}

void TextureBridge::release(std::uint64_t handle)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end())
        return;
    // Erasing the entry also drops pixels still pending, so a picture released before pump() never
    // reaches the backend.
    auto id = it->second.id;
    m_entries.erase(it);
    if (id.is_none() || !m_attached)
        return;
    if (on_ui_thread())
        m_backend.destroy_texture(id);
    else
        m_released.push_back(id);
}

std::optional<ui::TextureId> TextureBridge::find(std::uint64_t handle) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(handle);
    if (it == m_entries.end() || it->second.id.is_none())
        return std::nullopt;
    return it->second.id;
}

std::size_t TextureBridge::waiting_uploads() const
{
    std::lock_guard lock(m_mutex);
    std::size_t count = 0;
    for (auto const& [handle, entry] : m_entries)
        count += entry.pending.has_value();
    return count;
}

}

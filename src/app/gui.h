#pragma once

// What the App needs of the GUI context: the input clock and input state of
// the frame, repaint requests (from any thread), window commands, texture
// upload (from any thread), the clipboard, and the theme hooks. The window
// shell implements it; tests use FakeGui.

#include "net/event_sink.h"
#include "util/expected.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

// 8 bits per channel, non-premultiplied, rows top to bottom.
struct RgbaImage {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::vector<std::uint8_t> pixels;
};

enum class Mipmaps {
    None,
    Linear,
};

// An uploaded texture. The GUI's own texture type derives from it; holding
// the handle keeps the texture alive and dropping the last handle frees it.
class Texture {
public:
    Texture(std::string name, std::uint32_t width, std::uint32_t height)
        : m_name(std::move(name))
        , m_width(width)
        , m_height(height)
    {
    }
    virtual ~Texture() = default;

    std::string const& name() const { return m_name; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }

private:
    std::string m_name;
    std::uint32_t m_width;
    std::uint32_t m_height;
};

using TextureHandle = std::shared_ptr<Texture const>;

namespace viewport {
struct Close { };
struct CancelClose { };
struct Visible {
    bool on { true };
};
struct Minimized {
    bool on { false };
};
struct Focus { };
struct Title {
    std::string text;
};
}

using ViewportCommand = std::variant<viewport::Close, viewport::CancelClose, viewport::Visible, viewport::Minimized,
    viewport::Focus, viewport::Title>;

enum class Attention {
    Informational,
    Critical,
};

// The palette index the system theme resolves to.
enum class SystemTheme : std::uint8_t {
    Dark = 0,
    Light = 1,
};

class GuiContext : public net::Gui {
public:
    // The input clock of the frame, in seconds.
    virtual double input_time() const = 0;

    // Safe from any thread (request_repaint comes from net::Gui).
    virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;

    virtual void send_viewport_command(ViewportCommand) = 0;
    virtual void request_attention(Attention) = 0;

    // Input state of this frame.
    virtual bool has_focus() const = 0;
    // Focused and not minimised.
    virtual bool window_focused() const = 0;
    virtual bool close_requested() const = 0;
    virtual bool escape_pressed() const = 0;
    virtual std::vector<std::filesystem::path> take_dropped_files() = 0;
    virtual SystemTheme system_theme() const = 0;

    // Uploads a picture with linear filtering and clamped edges; safe from
    // any thread.
    virtual TextureHandle upload_texture(std::string name, RgbaImage image, Mipmaps mipmaps) = 0;

    virtual std::vector<std::filesystem::path> clipboard_files() = 0;
    // A picture on the clipboard; none when it holds none, and an error text
    // for the user when it holds one that cannot be read (too large, not a
    // picture after all). The pixel buffer is as the clipboard gave it and
    // may be shorter than width × height × 4.
    virtual util::Expected<std::optional<RgbaImage>, std::string> clipboard_image() = 0;

    // Theme hooks of the user-interface foundation.
    virtual void install_fonts() = 0;
    virtual void apply_theme(std::string_view name) = 0;
    virtual void apply_visuals() = 0;
    virtual std::uint8_t active_palette() const = 0;
    virtual void set_active_palette(std::uint8_t) = 0;
};

}

#pragma once

// The App's GUI context over the window shell: the UI core's frame input,
// its viewport commands and the shell's repaint signal, plus the textures
// and the theme selector the App asks for. The window-side questions (focus,
// close request, dropped files, keys) are answered from the frame being
// drawn, so they are for the UI thread during a frame; repaints and texture
// uploads may come from any thread, also after the window is gone.

#include "app/gui.h"
#include "client/texture_bridge.h"
#include "client/x11_clipboard.h"
#include "ui/core/context.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace client {

class ShellGui final : public app::GuiContext {
public:
    // Reads the clipboard's text; none when it holds no text.
    using ClipboardText = std::function<std::optional<std::string>()>;

    // Reads the encoded picture on the clipboard (see x11_clipboard.h).
    using ClipboardPicture = std::function<ClipboardBytesRead()>;

    // Made on the UI thread, in the application creator.
    ShellGui(ui::Context& ctx, std::shared_ptr<ui::RepaintSignal> repaint, ClipboardText clipboard,
        ClipboardPicture picture = nullptr);

    // UI thread, first thing in each frame.
    void begin_frame();
    // The desktop's own light or dark preference, asked each frame; when it
    // answers nothing, the shell's report counts.
    using SystemThemeSource = std::function<std::optional<app::SystemTheme>()>;
    void follow_system_theme(SystemThemeSource source) { m_system_theme = std::move(source); }
    // UI thread, once the App is gone: frees its released textures while the
    // graphics context still exists, and from then on drops repaint requests
    // and uploads from threads that outlive the window.
    void detach();

    void request_repaint() override;
    double input_time() const override;
    void request_repaint_after(std::chrono::milliseconds delay) override;
    void send_viewport_command(app::ViewportCommand command) override;
    void request_attention(app::Attention attention) override;
    bool has_focus() const override;
    bool window_focused() const override;
    bool close_requested() const override;
    // The App's back-out step runs on the keyboard's Back key (or the
    // mouse's back button); Escape itself belongs to the dialogs and popups.
    bool escape_pressed() const override;
    std::vector<std::filesystem::path> take_dropped_files() override;
    // The desktop's preference, else what the shell reports; dark when
    // neither says anything.
    app::SystemTheme system_theme() const override;
    app::TextureHandle upload_texture(std::string name, app::RgbaImage image, app::Mipmaps mipmaps) override;
    std::vector<std::filesystem::path> clipboard_files() override;
    // The picture reader's bytes, decoded; none without a reader.
    util::Expected<std::optional<app::RgbaImage>, std::string> clipboard_image() override;
    void install_fonts() override;
    void apply_theme(std::string_view name) override;
    void apply_visuals() override;
    // The process-wide palette selector of the user-interface foundation.
    std::uint8_t active_palette() const override;
    void set_active_palette(std::uint8_t palette) override;

private:
    std::shared_ptr<ui::RepaintSignal> repaint_signal() const;

    ui::Context& m_ctx;
    ClipboardText m_clipboard;
    ClipboardPicture m_picture;
    SystemThemeSource m_system_theme;
    std::shared_ptr<TextureBridge> m_textures;

    mutable std::mutex m_mutex;
    std::shared_ptr<ui::RepaintSignal> m_repaint;
};

// The palette selector of a theme name: "system" and any name it does not
// know follow the system's theme.
std::uint8_t palette_for_theme(std::string_view name, app::SystemTheme system);

}

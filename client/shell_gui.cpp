/*
 * Gives the App its window, input, clipboard, texture and theme functions over one UI context.
 * Most calls translate between the App's types and the UI core's and go straight to the context,
 * which is held by reference and must outlive them. Repaint requests take another way, through a
 * shared signal guarded by a mutex, and textures go through a bridge that begin_frame pumps. After
 * detach the object can still be held and asked for repaints, which then do nothing.
 */
#include "client/shell_gui.h"

#include "client/clipboard_files.h"
#include "net/picture.h"
#include "ui/core/ctx_helpers.h"
#include "ui/core/overloaded.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"

#include <fmt/format.h>

namespace client {

std::uint8_t palette_for_theme(std::string_view name, app::SystemTheme system)
{
    return ui::theme::palette_index(name, system == app::SystemTheme::Light ? ui::SystemTheme::Light : ui::SystemTheme::Dark);
}

ShellGui::ShellGui(ui::Context& ctx, std::shared_ptr<ui::RepaintSignal> repaint, ClipboardText clipboard,
    ClipboardPicture picture)
    : m_ctx(ctx)
    , m_clipboard(std::move(clipboard))
    , m_picture(std::move(picture))
    , m_repaint(std::move(repaint))
{
    // The bridge wakes the loop through the same signal, so it goes quiet
    // together with the repaints once the window is gone. It calls this only
    // from inside an upload, which comes through this object.
    m_textures = TextureBridge::create(ctx.backend(), [this] { request_repaint(); });
}

// Call once per frame before the App's logic, so that the bridge's pending work is handled first.
void ShellGui::begin_frame()
{
    m_textures->pump();
}

// Cuts the bridge off first and then drops the signal, under the lock because another thread may
// be asking for a repaint at that moment.
void ShellGui::detach()
{
    m_textures->detach();
    std::lock_guard lock(m_mutex);
    m_repaint.reset();
}

// Returns a copy of the pointer, so the signal stays alive for the caller even if detach runs
// right after, and the mutex is not held while the signal is used.
std::shared_ptr<ui::RepaintSignal> ShellGui::repaint_signal() const
{
    std::lock_guard lock(m_mutex);
    return m_repaint;
}

void ShellGui::request_repaint()
{
    if (auto signal = repaint_signal())
        signal->request_repaint();
}

void ShellGui::request_repaint_after(std::chrono::milliseconds delay)
{
    // The signal takes seconds as a double: a delay of 250 ms becomes 0.25, with no rounding to
    // whole seconds.
    if (auto signal = repaint_signal())
        signal->request_repaint_after(std::chrono::duration<double>(delay).count());
}

double ShellGui::input_time() const
{
    return m_ctx.time();
}

void ShellGui::send_viewport_command(app::ViewportCommand command)
{
    // The visitor needs one lambda for each alternative, so a new command type does not compile
    // until it is handled here. Title is taken by reference because its text is moved out of the
    // by-value command.
    auto translated = std::visit(ui::Overloaded {
                                     [](app::viewport::Close) { return ui::ViewportCommand::close(); },
                                     [](app::viewport::CancelClose) { return ui::ViewportCommand::cancel_close(); },
                                     [](app::viewport::Visible v) { return ui::ViewportCommand::visible(v.on); },
                                     [](app::viewport::Minimized m) { return ui::ViewportCommand::minimized(m.on); },
                                     [](app::viewport::Focus) { return ui::ViewportCommand::focus(); },
                                     [](app::viewport::Title& t) { return ui::ViewportCommand::set_title(std::move(t.text)); },
                                 },
        command);
    m_ctx.send_viewport_cmd(std::move(translated));
}

void ShellGui::request_attention(app::Attention attention)
{
    auto kind = attention == app::Attention::Critical ? ui::Attention::Critical : ui::Attention::Informational;
    m_ctx.send_viewport_cmd(ui::ViewportCommand::request_user_attention(kind));
}

bool ShellGui::has_focus() const
{
    return m_ctx.input().focused();
}

bool ShellGui::window_focused() const
{
    return ui::ctx::window_focused(m_ctx);
}

bool ShellGui::close_requested() const
{
    return ui::ctx::close_requested(m_ctx);
}

bool ShellGui::escape_pressed() const
{
    return m_ctx.input().key_pressed(ui::Key::Back);
}

std::vector<std::filesystem::path> ShellGui::take_dropped_files()
{
    std::vector<std::filesystem::path> paths;
    for (auto& file : ui::ctx::take_dropped_files(m_ctx))
        paths.emplace_back(std::move(file.path));
    return paths;
}

app::SystemTheme ShellGui::system_theme() const
{
    if (m_system_theme) {
        // A followed theme may be unknown at the moment; an empty answer falls through to what the
        // context reports, and anything there other than Light counts as Dark.
        if (auto followed = m_system_theme())
            return *followed;
    }
    auto reported = m_ctx.system_theme();
    return reported == ui::SystemTheme::Light ? app::SystemTheme::Light : app::SystemTheme::Dark;
}

app::TextureHandle ShellGui::upload_texture(std::string name, app::RgbaImage image, app::Mipmaps)
{
    // The renderer makes no mipmaps: every texture is filtered linearly, so
    // a picture drawn far below its pixel size may alias a little.
    return m_textures->upload(std::move(name), std::move(image));
}

// No reader, no text and a text that is not a file list all give the same empty result.
std::vector<std::filesystem::path> ShellGui::clipboard_files()
{
    auto text = m_clipboard ? m_clipboard() : std::nullopt;
    if (!text)
        return {};
    return file_paths_from_uri_list(*text);
}

// Three outcomes: an error when reading or decoding fails, an empty optional when there is no
// picture, and otherwise the decoded pixels. Callers must check the Expected before the optional
// inside it.
util::Expected<std::optional<app::RgbaImage>, std::string> ShellGui::clipboard_image()
{
    if (!m_picture)
        return std::nullopt;
    auto read = m_picture();
    if (!read)
        return util::unexpected(std::move(read.error()));
    // The read succeeded but found no picture, which is not an error.
    if (!*read)
        return std::nullopt;
    auto decoded = net::decode_picture((*read)->bytes);
    if (!decoded)
        return util::unexpected(fmt::format("The picture on the clipboard cannot be attached: {}.", decoded.error()));
    // Decoding may give another pixel layout, so the picture is brought to RGBA before its pixels
    // are moved into the App's image type.
    auto rgba = net::as_rgba(std::move(*decoded));
    return std::optional<app::RgbaImage>(app::RgbaImage { rgba.width, rgba.height, std::move(rgba.pixels) });
}

void ShellGui::install_fonts()
{
    ui::theme::install_fonts(m_ctx);
}

void ShellGui::apply_theme(std::string_view name)
{
    // The core's own repaint request covers a call inside a frame; the
    // signal wakes the loop when the theme changes between frames.
    ui::theme::apply_theme(m_ctx, name);
    request_repaint();
}

void ShellGui::apply_visuals()
{
    ui::theme::apply_visuals(m_ctx);
}

// The palette is kept in the theme module and not in this object, so a change made there directly
// shows up here too.
std::uint8_t ShellGui::active_palette() const
{
    return ui::theme::ACTIVE_PALETTE;
}

// Sets the index alone: it neither applies the visuals nor asks for a repaint.
void ShellGui::set_active_palette(std::uint8_t palette)
{
    ui::theme::ACTIVE_PALETTE = palette;
}

}

// The App's GUI context over the UI core, run against the headless harness:
// what the App asks of the window must come out as the shell's commands,
// the frame's input must answer its questions, and textures uploaded from
// any thread must be created and freed on the UI thread only.

#include "client/shell_gui.h"
#include "ui/testing/harness.h"
#include "views/root/gui_texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Stands in for the shell's wake-up: immediate requests are only counted, delayed ones are kept in
// seconds. The counter is atomic and the list is locked because the tests ask for repaints from
// threads of their own.
class CountingSignal final : public ui::RepaintSignal {
public:
    void request_repaint() override { ++now; }
    void request_repaint_after(double seconds) override
    {
        std::lock_guard lock(mutex);
        delays.push_back(seconds);
    }
    std::atomic<int> now { 0 };
    std::mutex mutex;
    // The tests read this list without taking the mutex, which holds only because they join the
    // asking thread first.
    std::vector<double> delays;
};

// The order of the members matters: gui is built from the harness's context and from signal, so
// both must stand above it, and it is destroyed before them. Its clipboard callback captures this,
// so a Fixture must not be copied or moved.
struct Fixture {
    ui::testkit::Harness harness;
    std::shared_ptr<CountingSignal> signal = std::make_shared<CountingSignal>();
    // Read through the callback when gui asks, so a test can change it after the fixture is built.
    // It starts out as a clipboard without text.
    std::optional<std::string> clipboard;
    client::ShellGui gui { harness.ctx(), signal, [this] { return clipboard; } };

    // The cast is to a reference, so a context with another backend throws std::bad_cast and fails
    // the test instead of giving a null pointer.
    ui::HeadlessBackend& backend() { return dynamic_cast<ui::HeadlessBackend&>(harness.ctx().backend()); }
    // One frame in which the App would run its logic.
    void frame(std::function<void()> const& logic = [] { })
    {
        // begin_frame comes first, so logic sees this frame's input. With the default empty logic
        // it is the only call into gui, which lets a test show what a frame does by itself.
        harness.frame([&](ui::Ui&) {
            gui.begin_frame();
            logic();
        });
    }
};

// Four bytes for each pixel: 4 by 3 gives 48 bytes, the size that upload_texture accepts. The cast
// before the first multiplication keeps the product from wrapping at 32 bits.
app::RgbaImage pixels(std::uint32_t width, std::uint32_t height)
{
    return { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0x80) };
}

TEST(ShellGui, WindowCommandsReachTheShell)
{
    using Kind = ui::ViewportCommand::Kind;
    struct Case {
        app::ViewportCommand command;
        Kind kind;
        bool flag;
        std::string title;
    };
    // Only Visible and Minimized carry a flag, so both of their values are tried; the other kinds
    // must leave it false, and only Title fills the text.
    std::vector<Case> const cases = {
        { app::viewport::Close {}, Kind::Close, false, "" },
        { app::viewport::CancelClose {}, Kind::CancelClose, false, "" },
        { app::viewport::Visible { true }, Kind::Visible, true, "" },
        { app::viewport::Visible { false }, Kind::Visible, false, "" },
        { app::viewport::Minimized { true }, Kind::Minimized, true, "" },
        { app::viewport::Minimized { false }, Kind::Minimized, false, "" },
        { app::viewport::Focus {}, Kind::Focus, false, "" },
        { app::viewport::Title { "Moravine (3)" }, Kind::Title, false, "Moravine (3)" },
    };
    Fixture f;
    for (auto const& c : cases) {
        f.frame([&] { f.gui.send_viewport_command(c.command); });
        auto const& commands = f.harness.last_output().viewport_commands;
        // Exactly one command also means that the case before left nothing behind, as all cases
        // share one fixture. The assertion guards the indexing below. The printed index names the
        // kind of command, so both Visible cases show the same number.
        ASSERT_EQ(commands.size(), 1u) << c.command.index();
        EXPECT_EQ(commands[0].kind, c.kind) << c.command.index();
        EXPECT_EQ(commands[0].flag, c.flag) << c.command.index();
        EXPECT_EQ(commands[0].title, c.title) << c.command.index();
    }

    // Attention is asked for through a method of its own but arrives in the same list of commands,
    // with the level in a separate field.
    for (auto [asked, expected] : { std::pair { app::Attention::Critical, ui::Attention::Critical },
             std::pair { app::Attention::Informational, ui::Attention::Informational } }) {
        f.frame([&] { f.gui.request_attention(asked); });
        auto const& commands = f.harness.last_output().viewport_commands;
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].kind, Kind::RequestUserAttention);
        EXPECT_EQ(commands[0].attention, expected);
    }
}

TEST(ShellGui, TheFrameAnswersTheAppsQuestions)
{
    // has_focus repeats what the shell says, while window_focused also needs a window that is not
    // minimised. In the second case the window is focused and minimised, so the answers are true
    // and false.
    struct Case {
        bool focused;
        std::optional<bool> minimized;
        bool has_focus;
        bool window_focused;
    };
    std::vector<Case> const cases = {
        { true, false, true, true },
        { true, true, true, false },
        // A shell that cannot tell counts as not minimised.
        { true, std::nullopt, true, true },
        { false, false, false, false },
    };
    Fixture f;
    for (auto const& c : cases) {
        f.harness.set_focused(c.focused);
        f.harness.set_minimized(c.minimized);
        f.frame([&] {
            EXPECT_EQ(f.gui.has_focus(), c.has_focus);
            EXPECT_EQ(f.gui.window_focused(), c.window_focused);
            EXPECT_DOUBLE_EQ(f.gui.input_time(), f.harness.ctx().time());
            EXPECT_FALSE(f.gui.close_requested());
        });
    }

    // Both are set up between frames and reach the App as input of the next one. The paths hold a
    // space and a letter outside ASCII to show that they arrive unchanged and in order.
    f.harness.request_close();
    f.harness.drop_files({ "/tmp/a b.png", "/tmp/\u00e9.txt" });
    f.frame([&] {
        EXPECT_TRUE(f.gui.close_requested());
        auto dropped = f.gui.take_dropped_files();
        // A fatal assertion leaves only this lambda; the rest of the test still runs.
        ASSERT_EQ(dropped.size(), 2u);
        EXPECT_EQ(dropped[0], "/tmp/a b.png");
        EXPECT_EQ(dropped[1], "/tmp/\u00e9.txt");
    });
    // A drop is handed out once; the next frame has nothing left of it.
    f.frame([&] { EXPECT_TRUE(f.gui.take_dropped_files().empty()); });

    // Escape belongs to the dialogs; the App's own back-out step is the
    // Back key's.
    f.harness.key(ui::Key::Escape);
    f.frame([&] { EXPECT_FALSE(f.gui.escape_pressed()); });
    f.harness.key(ui::Key::Back);
    f.frame([&] { EXPECT_TRUE(f.gui.escape_pressed()); });
    // The key counts for the one frame that received it, so a single press cannot back out twice.
    f.frame([&] { EXPECT_FALSE(f.gui.escape_pressed()); });
}

TEST(ShellGui, RepaintsGoToTheShellUntilTheWindowIsGone)
{
    Fixture f;
    // Joining at once makes the calls finish before the counters are read, so no waiting is
    // needed.
    std::thread([&] {
        f.gui.request_repaint();
        f.gui.request_repaint_after(250ms);
    }).join();
    EXPECT_EQ(f.signal->now, 1);
    ASSERT_EQ(f.signal->delays.size(), 1u);
    // The App asks in milliseconds and the shell is told in seconds: 250 ms becomes 0.25.
    EXPECT_DOUBLE_EQ(f.signal->delays[0], 0.25);

    // From here on gui must leave the signal alone, so the second round has to keep the count at 1
    // and the list at one entry.
    f.gui.detach();
    std::thread([&] {
        f.gui.request_repaint();
        f.gui.request_repaint_after(5ms);
    }).join();
    EXPECT_EQ(f.signal->now, 1);
    EXPECT_EQ(f.signal->delays.size(), 1u);
}

TEST(ShellGui, TexturesFromTheUiThreadAreDrawableAtOnce)
{
    Fixture f;
    // Textures that the harness already holds are left out by comparing with this count instead of
    // with zero.
    auto before = f.backend().live_textures();
    app::TextureHandle texture;
    f.frame([&] {
        // The test's own thread is the UI thread, so the texture has its id before the frame ends
        // and can be drawn in it.
        texture = f.gui.upload_texture("pending-1", pixels(4, 3), app::Mipmaps::None);
        EXPECT_TRUE(ui::texture_id(*texture).has_value());
    });
    EXPECT_EQ(texture->name(), "pending-1");
    EXPECT_EQ(texture->width(), 4u);
    EXPECT_EQ(texture->height(), 3u);
    EXPECT_EQ(f.backend().live_textures(), before + 1);
    // Nothing is left waiting for a later frame, so no repaint is asked for.
    EXPECT_EQ(f.signal->now, 0);

    // Dropping the last handle on the UI thread frees the texture right away, even between frames.
    texture.reset();
    EXPECT_EQ(f.backend().live_textures(), before);
}

TEST(ShellGui, TexturesFromOtherThreadsWaitForTheNextFrame)
{
    Fixture f;
    auto before = f.backend().live_textures();
    app::TextureHandle texture;
    // The handle comes back at once, with no id behind it yet. The join makes it complete before
    // this thread reads it.
    std::thread([&] { texture = f.gui.upload_texture("file-7", pixels(8, 8), app::Mipmaps::Linear); }).join();
    EXPECT_FALSE(ui::texture_id(*texture).has_value());
    EXPECT_EQ(f.backend().live_textures(), before);
    // The upload asks for the frame that will do it.
    EXPECT_EQ(f.signal->now, 1);

    // A frame without any App logic is enough to carry out the waiting upload.
    f.frame();
    EXPECT_TRUE(ui::texture_id(*texture).has_value());
    EXPECT_EQ(f.backend().live_textures(), before + 1);

    // Released elsewhere: freed on the UI thread in the next frame.
    std::thread([texture = std::move(texture)]() mutable { texture.reset(); }).join();
    // The handle was moved into the thread, so the last reference went away there and not here.
    // The texture still counts until a frame frees it.
    EXPECT_EQ(f.backend().live_textures(), before + 1);
    f.frame();
    EXPECT_EQ(f.backend().live_textures(), before);

    // Released before its frame came: never made at all.
    std::thread([&] { f.gui.upload_texture("file-8", pixels(2, 2), app::Mipmaps::Linear); }).join();
    f.frame();
    EXPECT_EQ(f.backend().live_textures(), before);
}

TEST(ShellGui, MalformedPicturesNeverBecomeTextures)
{
    Fixture f;
    auto before = f.backend().live_textures();
    // A 4 by 4 picture needs 64 bytes; these have 63 and 68. The pictures with a zero side have a
    // buffer of the matching size, none, and must be refused all the same.
    std::vector<app::RgbaImage> const bad = {
        { 4, 4, std::vector<std::uint8_t>(4 * 4 * 4 - 1) },
        { 4, 4, std::vector<std::uint8_t>(4 * 4 * 4 + 4) },
        { 0, 4, {} },
        { 4, 0, {} },
    };
    std::vector<app::TextureHandle> kept;
    f.frame([&] {
        for (auto const& image : bad) {
            auto texture = f.gui.upload_texture("bad", image, app::Mipmaps::None);
            EXPECT_FALSE(ui::texture_id(*texture).has_value()) << image.width << "x" << image.height;
            // A refused picture still gets a handle. Keeping it alive past the frame means that a
            // texture made late would show in the count below.
            kept.push_back(texture);
        }
    });
    f.frame();
    EXPECT_EQ(f.backend().live_textures(), before);
}

TEST(ShellGui, NoTextureWorkOnceTheWindowIsGone)
{
    Fixture f;
    auto before = f.backend().live_textures();
    app::TextureHandle released_late;
    app::TextureHandle queued;
    // This one exists before the window goes, while the next upload is still waiting in the queue,
    // so detach meets both states.
    f.frame([&] { released_late = f.gui.upload_texture("a", pixels(2, 2), app::Mipmaps::None); });
    std::thread([&] { queued = f.gui.upload_texture("b", pixels(2, 2), app::Mipmaps::None); }).join();
    EXPECT_EQ(f.backend().live_textures(), before + 1);

    f.gui.detach();
    // The graphics context is about to go: nothing is made or freed now.
    app::TextureHandle after;
    std::thread([&] { after = f.gui.upload_texture("c", pixels(2, 2), app::Mipmaps::None); }).join();
    std::thread([&] { released_late.reset(); }).join();
    // begin_frame still runs after detach, and must neither make the two waiting textures nor free
    // the released one.
    f.frame();
    EXPECT_FALSE(ui::texture_id(*queued).has_value());
    EXPECT_FALSE(ui::texture_id(*after).has_value());
    // The extra texture is still the first one: its handle is gone, but the free was not carried
    // out.
    EXPECT_EQ(f.backend().live_textures(), before + 1);
}

TEST(ShellGui, ThemeNamesChooseThePaletteAndItsDarkness)
{
    struct Case {
        std::string_view name;
        std::uint8_t palette;
        ui::SystemTheme visuals;
    };
    // The harness reports no system theme, which counts as dark.
    std::vector<Case> const cases = {
        { "midnight", 0, ui::SystemTheme::Dark },
        { "light", 1, ui::SystemTheme::Light },
        { "graphite", 2, ui::SystemTheme::Dark },
        { "paper", 3, ui::SystemTheme::Light },
        { "system", 0, ui::SystemTheme::Dark },
        { "Midnight", 0, ui::SystemTheme::Dark },
    };
    Fixture f;
    for (auto const& c : cases) {
        // Starting each case from the light theme keeps a dark result from being a leftover of the
        // case before.
        f.gui.apply_theme("light");
        f.gui.apply_theme(c.name);
        EXPECT_EQ(f.gui.active_palette(), c.palette) << c.name;
        EXPECT_EQ(f.harness.ctx().theme(), c.visuals) << c.name;
    }

    // A name that is not known follows the system just as "system" does, so both give 1 on a light
    // desktop. A known name ignores the system: "paper" stays 3 on a dark one.
    EXPECT_EQ(client::palette_for_theme("system", app::SystemTheme::Light), 1);
    EXPECT_EQ(client::palette_for_theme("unknown", app::SystemTheme::Light), 1);
    EXPECT_EQ(client::palette_for_theme("paper", app::SystemTheme::Dark), 3);

    // Following the system later only changes the selector and the visuals.
    f.gui.set_active_palette(1);
    // The visuals follow the palette set just before. The loop ended with dark ones, so Light can
    // only come from palette 1.
    f.gui.apply_visuals();
    EXPECT_EQ(f.harness.ctx().theme(), ui::SystemTheme::Light);
}

TEST(ShellGui, ClipboardFilesComeFromAFileAddressList)
{
    Fixture f;
    EXPECT_TRUE(f.gui.clipboard_files().empty());
    f.clipboard = "just text";
    // Plain text is no error; it simply names no files.
    EXPECT_TRUE(f.gui.clipboard_files().empty());
    // One address stands on each line, and the escapes are decoded: b%20c.pdf becomes "b c.pdf".
    f.clipboard = "file:///tmp/a.png\nfile:///tmp/b%20c.pdf";
    EXPECT_EQ(f.gui.clipboard_files(), (std::vector<std::filesystem::path> { "/tmp/a.png", "/tmp/b c.pdf" }));
    auto picture = f.gui.clipboard_image();
    // The outer value must be there and the inner one empty: having no picture is an answer, not a
    // failure.
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->has_value());
}

}

TEST(ShellGui, TheDesktopsPreferenceWinsOverTheShellsReport)
{
    Fixture f;
    // The callback below holds a reference to this variable, so a change shows in the next frame
    // without calling follow_system_theme again.
    std::optional<app::SystemTheme> desktop;
    f.harness.set_system_theme(ui::SystemTheme::Light);
    f.frame([&] { EXPECT_EQ(f.gui.system_theme(), app::SystemTheme::Light); });
    f.gui.follow_system_theme([&] { return desktop; });
    // A desktop that says nothing (no portal) leaves the shell's report.
    f.frame([&] { EXPECT_EQ(f.gui.system_theme(), app::SystemTheme::Light); });
    desktop = app::SystemTheme::Dark;
    f.frame([&] { EXPECT_EQ(f.gui.system_theme(), app::SystemTheme::Dark); });
    // With the shell silent the desktop's word is enough. Once that is withdrawn too, neither
    // source speaks and dark is the default.
    f.harness.set_system_theme(std::nullopt);
    desktop = app::SystemTheme::Light;
    f.frame([&] { EXPECT_EQ(f.gui.system_theme(), app::SystemTheme::Light); });
    desktop.reset();
    f.frame([&] { EXPECT_EQ(f.gui.system_theme(), app::SystemTheme::Dark); });
}

// The clipboard's picture through a real X server (run under Xvfb) and a
// real selection owner.

#include "app/png_encode.h"
#include "ui/shell/x11_connection.h"
#include "client/shell_gui.h"
#include "client/x11_clipboard.h"
#include "support/x11_selection_owner.h"
#include "ui/testing/harness.h"

// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using test_support::OwnerConduct;
using test_support::X11SelectionOwner;
using namespace std::chrono_literals;

// The owner runs in this process and answers at once; under load that can
// still take a while, and no answer here is meant to be late.
constexpr client::X11ClipboardOptions patient { .timeout = 30s };

client::ClipboardBytesRead read_picture()
{
    return client::read_x11_clipboard_picture(patient);
}

template <class Done>
bool wait_until(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string png_of(std::uint32_t width, std::uint32_t height)
{
    app::RgbaImage image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4) };
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 7);
    auto png = app::encode_png(image);
    EXPECT_TRUE(png);
    return png ? *png : std::string {};
}

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A PNG whose header claims a picture of width × height; no pixels follow.
std::string png_header_only(std::uint32_t width, std::uint32_t height)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr = "IHDR";
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    put32(out, 13);
    out += ihdr;
    put32(out, crc32(ihdr));
    return out;
}

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server";
    }
};

TEST_F(X11Clipboard, NoOwnerOrNoPictureTargetGivesNoPicture)
{
    auto none = read_picture();
    ASSERT_TRUE(none);
    // Another test's owner may linger for a moment; only text is offered now.
    auto owner = X11SelectionOwner::start({ { "UTF8_STRING", "hello" }, { "text/plain", "hello" } });
    ASSERT_TRUE(owner);
    auto text_only = read_picture();
    ASSERT_TRUE(text_only);
    EXPECT_FALSE(text_only->has_value());
    EXPECT_GE(owner->answered(), 1);
}

TEST_F(X11Clipboard, PngIsTakenFirstWholeAndInChunks)
{
    struct Case {
        char const* name;
        std::size_t chunk;
        OwnerConduct conduct;
    };
    std::string png = png_of(300, 200);
    ASSERT_GT(png.size(), 4096u);
    for (auto c : {
             Case { "in one property", 1 << 20, OwnerConduct::answers },
             Case { "in INCR chunks", 4096, OwnerConduct::answers },
             Case { "listed among atoms the server does not know", 1 << 20, OwnerConduct::lists_unknown_atoms },
         }) {
        SCOPED_TRACE(c.name);
        auto owner = X11SelectionOwner::start(
            { { "image/bmp", "BM-not-this" }, { "image/png", png }, { "text/html", "<img>" } },
            { .chunk = c.chunk, .conduct = c.conduct });
        ASSERT_TRUE(owner);
        auto read = read_picture();
        ASSERT_TRUE(read) << read.error();
        ASSERT_TRUE(read->has_value());
        EXPECT_EQ((*read)->mime, "image/png");
        EXPECT_EQ((*read)->bytes, png);
    }
}

TEST_F(X11Clipboard, APictureOverTheLimitIsRefusedWithAReason)
{
    std::string big(200'000, 'x');
    for (std::size_t chunk : { std::size_t(1) << 20, std::size_t(16384) }) {
        SCOPED_TRACE(chunk);
        auto owner = X11SelectionOwner::start({ { "image/png", big } }, { .chunk = chunk });
        ASSERT_TRUE(owner);
        auto read = client::read_x11_clipboard_picture({ .timeout = patient.timeout, .max_bytes = 100'000 });
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), "The picture on the clipboard is too large to attach.");
    }
}

// An owner that breaks off or answers wrongly fails that one read with its
// reason; the X errors it brings end nothing, and the next read works.
TEST_F(X11Clipboard, AnOwnerThatMisbehavesFailsOnlyThatRead)
{
    struct Case {
        char const* name;
        OwnerConduct conduct;
        std::size_t chunk;
        char const* reason;
    };
    std::string png = png_of(300, 200);
    Case const cases[] {
        { "destroys its window mid-INCR", OwnerConduct::destroys_window_mid_transfer, 1024,
            "the program that copied it closed before handing it over." },
        { "answers with a wrong type", OwnerConduct::answers_wrong_type, 1 << 20,
            "it came as INTEGER rather than image/png." },
        { "dies when asked for the picture", OwnerConduct::dies_when_asked, 1 << 20,
            "the program that copied it closed before handing it over." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = X11SelectionOwner::start({ { "image/png", png } }, { .chunk = c.chunk, .conduct = c.conduct });
        ASSERT_TRUE(owner);
        auto read = read_picture();
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), std::string("The picture on the clipboard could not be read: ") + c.reason);
    }
    auto owner = X11SelectionOwner::start({ { "image/png", png } }, { .chunk = 1024 });
    ASSERT_TRUE(owner);
    auto read = read_picture();
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ((*read)->bytes, png);
}

// The test's own owner writes to requestors' windows; one that is gone by
// then brings an X error to the owner's connection, which must end neither
// the owner nor the test.
TEST_F(X11Clipboard, TheOwnerOutlivesARequestorThatIsGone)
{
    enum class GoneWhen { before_the_answer, mid_incr };
    for (auto when : { GoneWhen::before_the_answer, GoneWhen::mid_incr }) {
        SCOPED_TRACE(when == GoneWhen::before_the_answer ? "before the answer" : "mid-INCR");
        std::string png = png_of(300, 200);
        auto owner = X11SelectionOwner::start({ { "image/png", png } }, { .chunk = 1024 });
        ASSERT_TRUE(owner);
        Display* d = ui::shell::open_x11_display();
        ASSERT_TRUE(d);
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        Atom property = XInternAtom(d, "TEST_REQUESTOR", False);
        XSelectInput(d, w, PropertyChangeMask);
        // With the server grabbed, the owner's answer is handled only after
        // the window is gone.
        if (when == GoneWhen::before_the_answer)
            XGrabServer(d);
        XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "image/png", False), property, w,
            CurrentTime);
        if (when == GoneWhen::mid_incr) {
            // Deleting the INCR property asks for the first chunk.
            XEvent event;
            XWindowEvent(d, w, PropertyChangeMask, &event);
            XGrabServer(d);
            XDeleteProperty(d, w, property);
        }
        XDestroyWindow(d, w);
        XUngrabServer(d);
        XSync(d, False);
        EXPECT_TRUE(wait_until([&] { return owner->errors() >= 1; }));
        XCloseDisplay(d);

        auto read = read_picture();
        ASSERT_TRUE(read) << read.error();
        ASSERT_TRUE(read->has_value());
        EXPECT_EQ((*read)->bytes, png);
    }
}

TEST_F(X11Clipboard, TheShellDecodesThePictureOrSaysWhyNot)
{
    ui::testkit::Harness harness;
    client::ShellGui gui(harness.ctx(), nullptr, nullptr, [] { return read_picture(); });
    {
        auto owner = X11SelectionOwner::start({ { "image/png", png_of(3, 2) } });
        ASSERT_TRUE(owner);
        auto picture = gui.clipboard_image();
        ASSERT_TRUE(picture) << picture.error();
        ASSERT_TRUE(picture->has_value());
        EXPECT_EQ((*picture)->width, 3u);
        EXPECT_EQ((*picture)->height, 2u);
        EXPECT_EQ((*picture)->pixels.size(), 3u * 2 * 4);
    }
    struct Case {
        char const* name;
        std::string bytes;
    };
    std::vector<Case> cases {
        { "20,000 x 20,000", png_header_only(20000, 20000) },
        { "not a picture", "definitely not a PNG" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = X11SelectionOwner::start({ { "image/png", c.bytes } });
        ASSERT_TRUE(owner);
        auto picture = gui.clipboard_image();
        ASSERT_FALSE(picture);
        EXPECT_TRUE(picture.error().starts_with("The picture on the clipboard cannot be attached: ")) << picture.error();
    }
}

}

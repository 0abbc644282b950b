// Roads of attachments between two accounts: files chosen in the file
// dialog reach the other side, where the pictures show as thumbnails and
// open in the viewer, and the PDF is saved where the save dialog said; a
// link shows its preview card on both sides. Two roads go through the real
// portal code against the stand-in portal on a private session bus: one
// saves, one offers special files as attachments.

#include "e2e/client.h"

#include "../desktop/bus_session.h"
#include "../desktop/test_helpers.h"
#include "app/png_encode.h"
#include "views/chat/attachments.h"
#include "views/chat/link_preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

class AttachmentRoads : public test_support::TestServiceFixture { };

std::string read_all(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string png_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t shade)
{
    app::RgbaImage image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, shade) };
    auto png = app::encode_png(image);
    EXPECT_TRUE(png);
    return png.value_or(std::string());
}

fs::path write_file(fs::path const& dir, std::string const& name, std::string const& bytes)
{
    auto path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string const pdf_bytes = "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";

// Alice attaches through the attach sheet (the narrow composer's attach
// button opens it) and the file dialog, then sends.
void attach_and_send(Client& alice, std::vector<fs::path> paths)
{
    auto count = paths.size();
    alice.desktop().fake.dialog_answers = { std::move(paths) };
    alice.app().account.attach_menu_open = true;
    // The sheet fades in first: it shows, then takes a few frames more. On
    // a loaded machine the first frames alone can take longer than that.
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of("File").has_value(); }));
    alice.run_for(300ms);
    ASSERT_TRUE(alice.click("File"));
    ASSERT_EQ(alice.app().conversation.attachments.size(), count);
    alice.app().send_message();
}

std::optional<app::TimelineMessage> last_with_files(Client& c)
{
    auto const& messages = c.app().account.room_messages;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (!it->files.empty())
            return *it;
    }
    return std::nullopt;
}

std::optional<records::FileRef> file_named(app::TimelineMessage const& message, std::string_view name)
{
    for (auto const& file : message.files) {
        if (file.filename == name)
            return file;
    }
    return std::nullopt;
}

// The room opens at its NEW MESSAGES marker, so the list does not follow
// the end by itself: the user scrolls down to what arrived.
bool scroll_to(Client& c, std::string const& test_id)
{
    return c.run_until([&] {
        c.screen().scroll({ 0, -400 });
        return c.screen().rect_of_test_id(test_id).has_value();
    });
}

TEST_F(AttachmentRoads, TwoPicturesAndAPdfReachBobWhoViewsThemAndSavesThePdf)
{
    desktop::testing::TempDir dir;
    auto first = write_file(dir.path(), "first.png", png_bytes(64, 48, 90));
    auto second = write_file(dir.path(), "second.png", png_bytes(48, 64, 200));
    auto pdf = write_file(dir.path(), "minutes.pdf", pdf_bytes);

    Client alice(service);
    Client bob(service);
    ASSERT_TRUE(both_in_general(alice, bob));

    attach_and_send(alice, { first, second, pdf });
    ASSERT_TRUE(bob.run_until([&] {
        alice.frame();
        auto m = last_with_files(bob);
        return m && m->files.size() == 3 && file_named(*m, "minutes.pdf");
    }, 20s));
    auto message = *last_with_files(bob);
    auto picture = file_named(message, "first.png");
    auto other = file_named(message, "second.png");
    auto document = file_named(message, "minutes.pdf");
    ASSERT_TRUE(picture && other && document);

    // The thumbnails arrive and are decoded; the tiles take their shape.
    ASSERT_TRUE(bob.run_until([&] {
        return bob.app().account.thumbnails.contains(picture->id) && bob.app().account.thumbnails.contains(other->id);
    }, 20s));
    ASSERT_TRUE(scroll_to(bob, fmt::format("save-file-{}", document->id)));
    auto tile = bob.screen().rect_of_test_id(chat::attachment_test_id(picture->id));
    ASSERT_TRUE(tile);
    EXPECT_NEAR(tile->width() / tile->height(), 64.0 / 48.0, 0.01);
    EXPECT_TRUE(bob.screen().rect_of_test_id(chat::attachment_test_id(document->id)));

    // The viewer fetches the full picture, and closes with Escape.
    ASSERT_TRUE(bob.click_id(chat::attachment_test_id(picture->id)));
    ASSERT_TRUE(bob.app().account.media_viewer);
    ASSERT_TRUE(bob.run_until([&] { return bob.app().account.originals.contains(picture->id); }));
    bob.press(ui::Key::Escape);
    ASSERT_TRUE(bob.run_until([&] { return !bob.app().account.media_viewer; }));

    // Saved where the dialog said, byte for byte.
    desktop::testing::TempDir downloads;
    auto target = downloads.path() / "chosen name.pdf";
    bob.desktop().fake.dialog_answers = { { target } };
    ASSERT_TRUE(bob.click_id(fmt::format("save-file-{}", document->id)));
    ASSERT_TRUE(bob.run_until([&] { return fs::exists(target) && read_all(target) == pdf_bytes; }));
    EXPECT_EQ(bob.desktop().fake.dialog_calls.back().default_name, "minutes.pdf");
    ASSERT_TRUE(bob.run_until([&] { return bob.app().status.text == std::optional<std::string>("Saved minutes.pdf"); }));
    // Nothing else was written beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(downloads.path()), fs::directory_iterator()), 1);
}

TEST_F(AttachmentRoads, ALinkShowsItsPreviewCardOnBothSides)
{
    ASSERT_TRUE(service.control("POST", "/link-previews",
                           R"({"url":"https://news.example/launch","title":"Launch week","site":"news.example",)"
                           R"("description":"What the first week showed."})")
                    .ok());
    Client alice(service);
    Client bob(service);
    ASSERT_TRUE(both_in_general(alice, bob));

    alice.app().conversation.composer_text = "read this https://news.example/launch";
    alice.app().send_message();
    for (Client* c : { &alice, &bob }) {
        ASSERT_TRUE(c->run_until([&] {
            c->screen().scroll({ 0, -400 });
            return c->shows("Launch week") && c->shows("NEWS.EXAMPLE");
        }, 20s)) << c->app().account.my_key;
    }
    // A click opens the link in the browser.
    ASSERT_TRUE(bob.click("Launch week"));
    EXPECT_EQ(bob.desktop().opened(), (std::vector<std::string> { "https://news.example/launch" }));
}

// The program's own portal code: bob saves through the stand-in portal's
// save dialog; the file goes to the path the portal answered.
TEST_F(AttachmentRoads, APdfIsSavedThroughThePortalsSaveDialog)
{
    if (!std::getenv("MORAVINE_TEST_SESSION")) {
        desktop::testing::TempDir outside;
        auto target = outside.path() / "saved.pdf";
        setenv("MORAVINE_FAKE_CHOOSER_PATHS", target.c_str(), 1);
        auto run = desktop::testing::run_program({ "timeout", "120", "bash",
            MORAVINE_SOURCE_DIR "/tests/desktop/private_bus.sh", "portal", desktop::testing::self_path(),
            "--gtest_filter=" + desktop::testing::current_test_name() });
        unsetenv("MORAVINE_FAKE_CHOOSER_PATHS");
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_THAT(run.output, ::testing::HasSubstr("[  PASSED  ] 1 test.")) << run.output;
        EXPECT_EQ(read_all(target), pdf_bytes);
        return;
    }
    desktop::testing::TempDir dir;
    auto pdf = write_file(dir.path(), "minutes.pdf", pdf_bytes);
    Client alice(service);
    Client bob(service, ClientOptions { .portal_dialogs = true });
    ASSERT_TRUE(both_in_general(alice, bob));
    attach_and_send(alice, { pdf });
    ASSERT_TRUE(bob.run_until([&] {
        alice.frame();
        auto m = last_with_files(bob);
        return m && file_named(*m, "minutes.pdf");
    }, 20s));
    auto file = *file_named(*last_with_files(bob), "minutes.pdf");

    fs::path target = std::getenv("MORAVINE_FAKE_CHOOSER_PATHS");
    ASSERT_TRUE(scroll_to(bob, fmt::format("save-file-{}", file.id)));
    ASSERT_TRUE(bob.click_id(fmt::format("save-file-{}", file.id)));
    // The window keeps drawing while the portal's dialog is open.
    ASSERT_TRUE(bob.run_until([&] { return fs::exists(target) && read_all(target) == pdf_bytes; }));
    // What the portal was asked.
    std::string asked = read_all(std::getenv("MORAVINE_FAKE_LOG"));
    EXPECT_THAT(asked, ::testing::HasSubstr(R"("method": "SaveFile")"));
    EXPECT_THAT(asked, ::testing::HasSubstr(R"("title": "Save attachment")"));
    EXPECT_THAT(asked, ::testing::HasSubstr(R"("current_name": "minutes.pdf")"));
}


// Runs the calling test again inside a private session bus with the
// stand-in portal; true when the body should run here.
bool inside_portal_session()
{
    if (std::getenv("MORAVINE_TEST_SESSION"))
        return true;
    auto run = desktop::testing::run_program({ "timeout", "120", "bash",
        MORAVINE_SOURCE_DIR "/tests/desktop/private_bus.sh", "portal", desktop::testing::self_path(),
        "--gtest_filter=" + desktop::testing::current_test_name() });
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr("[  PASSED  ] 1 test.")) << run.output;
    return false;
}

// The next file dialog of the stand-in portal answers with these paths.
void portal_answers(std::vector<fs::path> const& paths)
{
    desktop::testing::TestBus bus;
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (auto const& path : paths)
        g_variant_builder_add(&list, "s", path.c_str());
    GVariant* reply = bus.call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.moravine.FakePortal", "SetChooser", g_variant_new("(sas)", "answer", &list));
    if (reply)
        g_variant_unref(reply);
}

// What the desktop's dialog may hand over besides files: a named pipe (its
// reader waits for a writer), a link to /dev/zero (it never ends) and a
// folder. Each is refused with its reason, nothing is attached, and the
// window keeps drawing throughout: a blocked UI thread would hold this road
// until its time limit.
TEST_F(AttachmentRoads, SpecialFilesFromThePortalAreRefusedWhileTheWindowDraws)
{
    if (!inside_portal_session())
        return;
    desktop::testing::TempDir dir;
    auto pipe = dir.path() / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto zeros = dir.path() / "zeros.png";
    fs::create_symlink("/dev/zero", zeros);
    auto folder = dir.path() / "holiday.jpg";
    fs::create_directory(folder);

    Client alice(service, ClientOptions { .portal_dialogs = true });
    ASSERT_TRUE(alice.sign_in_as("alice"));
    ASSERT_TRUE(alice.enter_general());
    struct Case {
        fs::path path;
        std::string refusal;
    };
    Case const cases[] = {
        { pipe, "pipe.png is not a regular file" },
        { zeros, "zeros.png is not a regular file" },
        { folder, "holiday.jpg is a folder, not a file" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        portal_answers({ c.path });
        alice.app().account.attach_menu_open = true;
        alice.run_for(300ms);
        ASSERT_TRUE(alice.click("File"));
        ASSERT_TRUE(alice.run_until([&] { return alice.app().status.text == std::optional<std::string>(c.refusal); }));
        EXPECT_EQ(alice.app().status.kind, app::StatusKind::Error);
        // Frames go on after the refusal too.
        alice.run_for(200ms);
        EXPECT_TRUE(alice.app().conversation.attachments.empty());
    }
}

}
}

// The media viewer: the fit of the picture to the window, the preview then
// the full picture, the spinner's delayed repaint, the header's buttons and
// keys, saving through the dialog, and files that are no pictures.

#include "views/dialogs/media_viewer.h"

#include "views/dialogs/dialog_host.h"
#include "views/uploaded_texture.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

namespace views_test {
namespace {

// Without arguments this is a picture larger than any window used here. Passing nullopt makes a
// file whose dimensions are unknown. The id 5 is the key under which the tests store its preview
// and its full picture.
records::FileRef photo(std::optional<std::int32_t> width = 4000, std::optional<std::int32_t> height = 3000)
{
    return { 5, "holiday.jpg", "image/jpeg", 3'000'000, width, height };
}

void show_viewer(ViewFixture& f, records::FileRef file)
{
    signed_in(f.app());
    f.app().account.media_viewer = std::move(file);
    f.show([](app::App& app, ui::Ui& ui) { ui::dialogs(app, ui); });
}

// The rect of the largest picture painted in the last frame, found by the
// texture it was drawn with.
std::optional<ui::Rect> drawn_picture(ViewFixture& f, uintptr_t texture)
{
    // Finds the picture in ImGui's draw lists by its texture id. The result is empty when no
    // command used that texture, which is how a test sees that a picture is no longer drawn.
    std::optional<ui::Rect> found;
    for (auto const* list : f.screen().last_output().draw_lists) {
        for (auto const& cmd : list->CmdBuffer) {
            if (reinterpret_cast<uintptr_t>(cmd.GetTexID()) != texture || cmd.ElemCount == 0)
                continue;
            // Starts from the empty rect, so joining the vertices one by one gives exactly their
            // bounds.
            ui::Rect r = ui::Rect::nothing();
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                // Indices count from the command's own vertex offset, so it must be added; without
                // it, vertices of another command in the same list would be read.
                auto const& v = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset];
                r = r.unite(ui::Rect::from_min_max({ v.pos.x, v.pos.y }, { v.pos.x, v.pos.y }));
            }
            found = r;
        }
    }
    return found;
}

TEST(MediaViewer, FitsTheWindowAndNeverEnlarges)
{
    struct Case {
        char const* name;
        records::FileRef file;
        ui::Vec2 texture;
        ui::Vec2 window;
        ui::Vec2 drawn;
    };
    // The height limit is 0.72 of the window, 780 × 0.72 = 561.6. A small picture keeps scale 1.
    // Without dimensions, or with a zero one, the texture's size counts: 1024 × 512 at 900 / 1024
    // becomes 900 × 450. In the narrow window 1600 × 900 at 640 / 1600 = 0.4 becomes 640 × 360.
    Case const cases[] = {
        // 2048 × 1536 at min(900 / 2048, 561.6 / 1536) = 0.365625.
        { "large photo", photo(), { 1024, 768 }, { 1180, 780 }, { 748.8f, 561.6f } },
        { "small picture", photo(200, 100), { 200, 100 }, { 1180, 780 }, { 200, 100 } },
        { "no dimensions", photo(std::nullopt, std::nullopt), { 1024, 512 }, { 1180, 780 }, { 900, 450 } },
        { "narrow window", photo(1600, 900), { 1024, 576 }, { 700, 780 }, { 640, 360 } },
        { "a zero dimension", photo(0, 900), { 300, 300 }, { 1180, 780 }, { 300, 300 } },
    };
    for (auto const& c : cases) {
        float width = ui::media_content_width(c.window.x);
        auto natural = ui::media_natural_size(c.file, c.texture);
        float s = ui::media_scale(natural, width, c.window.y);
        EXPECT_NEAR(natural.x * s, c.drawn.x, 0.05) << c.name;
        EXPECT_NEAR(natural.y * s, c.drawn.y, 0.05) << c.name;
    }
    EXPECT_FLOAT_EQ(ui::media_content_width(700), 640);
    EXPECT_FLOAT_EQ(ui::media_content_width(1180), 900);
    // The width is the window less 60, at most 900 and at least 0: 700 gives 640, 1180 stops at
    // 900, and 40 would be negative.
    EXPECT_FLOAT_EQ(ui::media_content_width(40), 0);
    // Ratios that are no numbers are left out; nothing divides into a crash.
    EXPECT_FLOAT_EQ(ui::media_scale({ 0, 0 }, 0, 0), 1);
    // The width ratio 0 / 0 is left out, and the height ratio 561.6 / 100 is above 1, so the scale
    // stays at 1.
    EXPECT_FLOAT_EQ(ui::media_scale({ 0, 100 }, 0, 780), 1);
    EXPECT_FALSE(std::isnan(ui::media_scale({ 0, 0 }, 500, 780)));
}

TEST(MediaViewer, SpinnerThenPreviewThenFullPicture)
{
    ViewFixture f;
    show_viewer(f, photo());
    // The dialog fades in first.
    f.frames(30);
    // Asked once each, whatever the frames.
    auto asked = f.net().requests<net::rest::FetchFileImage>();
    // The preview is asked for first and the full picture second, without waiting for the preview
    // to arrive.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0].original);
    EXPECT_TRUE(asked[1].original);
    // The spinner turns by delayed repaints, not continuous frames.
    EXPECT_NEAR(f.screen().last_output().repaint_after, 0.12, 1e-6);

    f.app().account.thumbnails[5] = uploaded(1024, 768, 41);
    // The card takes its new size over a frame or two, then rests.
    f.frames(5);
    auto preview = drawn_picture(f, 41);
    ASSERT_TRUE(preview);
    // The size comes from the file's dimensions, not from the 1024 × 768 preview, so the card does
    // not jump when the full picture takes over.
    EXPECT_NEAR(preview->width(), 748.8, 1.1);
    EXPECT_NEAR(preview->height(), 561.6, 1.1);
    // The full picture is still missing, yet the spinner's repaints have stopped, because there is
    // a preview to look at.
    EXPECT_TRUE(std::isinf(f.screen().last_output().repaint_after) || f.screen().last_output().repaint_after > 0.12);

    f.app().account.originals[5] = uploaded(2048, 1536, 42);
    f.frame();
    // The swap happens within one frame, and the two pictures are never drawn on top of each
    // other.
    EXPECT_FALSE(drawn_picture(f, 41));
    auto full = drawn_picture(f, 42);
    ASSERT_TRUE(full);
    EXPECT_NEAR(full->width(), 748.8, 1.1);
    EXPECT_EQ(f.net().requests<net::rest::FetchFileImage>().size(), 2u);
}

TEST(MediaViewer, WithoutDimensionsThePreviewSizeThenTheFullSize)
{
    ViewFixture f;
    show_viewer(f, photo(std::nullopt, std::nullopt));
    f.app().account.thumbnails[5] = uploaded(400, 300, 41);
    f.frames(2);
    auto preview = drawn_picture(f, 41);
    ASSERT_TRUE(preview);
    // With no dimensions in the file the preview's own 400 × 300 counts, and it is not enlarged.
    EXPECT_NEAR(preview->width(), 400, 1.1);
    f.app().account.originals[5] = uploaded(800, 600, 42);
    f.frame();
    auto full = drawn_picture(f, 42);
    ASSERT_TRUE(full);
    // The full picture's 800 × 600 now counts and is limited by the height: 561.6 / 600 = 0.936,
    // and 800 × 0.936 = 748.8.
    EXPECT_NEAR(full->width(), 748.8, 1.1);
}

TEST(MediaViewer, CloseButtonEscapeAndBackdropClose)
{
    struct Case {
        char const* name;
        std::function<void(ViewFixture&)> act;
    };
    Case const cases[] = {
        { "x", [](ViewFixture& f) { ASSERT_TRUE(f.click("Close viewer")); } },
        { "escape", [](ViewFixture& f) { f.press(ui::Key::Escape); } },
        { "backdrop", [](ViewFixture& f) { f.screen().click_at({ 10, 770 }, f.draw()); } },
        { "back key", [](ViewFixture& f) {
             // This goes through the app's own Escape handling, not through a key press in the
             // drawn dialog. The flag is set only for that call, so the next frame does not see a
             // second Escape.
             f.gui().escape = true;
             f.app().handle_escape(f.gui());
             f.gui().escape = false;
         } },
    };
    for (auto const& c : cases) {
        ViewFixture f;
        show_viewer(f, photo());
        f.frames(3);
        c.act(f);
        f.frame();
        EXPECT_FALSE(f.app().account.media_viewer) << c.name;
    }
    // A click on the picture's card keeps it open.
    ViewFixture f;
    show_viewer(f, photo());
    f.frames(3);
    // This is the middle of the 1180 × 780 window, where the card is centred.
    f.screen().click_at({ 590, 390 }, f.draw());
    EXPECT_TRUE(f.app().account.media_viewer);
}

TEST(MediaViewer, SaveAsksForAPathAndLongNamesKeepTheButtonsAtTheEdge)
{
    ViewFixture f;
    auto file = photo();
    // The long name would push the buttons out of the frame if it were not shortened, and the
    // slashes test what is offered as the file name.
    file.filename = std::string(400, 'n') + "/../../etc/passwd.jpg";
    show_viewer(f, file);
    f.frames(3);
    auto x = f.screen().rect_of("Close viewer");
    ASSERT_TRUE(x);
    auto download = f.screen().rect_of("Save");
    ASSERT_TRUE(download);
    // Save stands to the left of the close button and does not overlap it; the half pixel allows
    // for rounding.
    EXPECT_LT(download->right(), x->left() + 0.5);
    // The frame is 900 wide with a margin of 14, centred in 1180.
    EXPECT_NEAR(x->right(), (1180 - 900) / 2.0f + 900, 1.0);
    bool elided = false;
    for (auto const& t : f.screen().texts())
        elided = elided || (t.text.starts_with("nnn") && t.text.ends_with("\u2026") && t.rect().right() < download->left());
    // The shortened name must end before the Save button, so it neither covers nor moves it.
    EXPECT_TRUE(elided);

    f.desktop().dialog_answers = { { "/home/alice/Pictures/mine.jpg" } };
    ASSERT_TRUE(f.click("Save"));
    ASSERT_EQ(f.desktop().dialog_calls.size(), 1u);
    EXPECT_EQ(f.desktop().dialog_calls[0].title, "Save attachment");
    // Only the last part of the name is offered, so the folders in it do not reach the dialog.
    EXPECT_EQ(f.desktop().dialog_calls[0].default_name, "passwd.jpg");
    auto saves = f.net().requests<net::rest::SaveFile>();
    ASSERT_EQ(saves.size(), 1u);
    // The path chosen in the dialog is used as it is, not joined with the attachment's name.
    EXPECT_EQ(saves[0].path, std::filesystem::path("/home/alice/Pictures/mine.jpg"));
    // Saving leaves the viewer open.
    EXPECT_TRUE(f.app().account.media_viewer);
}

TEST(MediaViewer, AFileThatIsNoPictureShowsNameSizeAndSaveAndFetchesNothing)
{
    ViewFixture f;
    // 2'621'440 bytes are 2.5 × 1048576, hence the "2.5 MB" below.
    show_viewer(f, { 9, "minutes.pdf", "application/pdf", 2'621'440, {}, {} });
    f.frames(3);
    // The viewer goes by the file's type, so a document asks for neither a preview nor a full
    // picture.
    EXPECT_TRUE(f.net().requests<net::rest::FetchFileImage>().empty());
    EXPECT_GE(f.screen().count_shown("minutes.pdf"), 1);
    EXPECT_TRUE(f.shows("2.5 MB"));
    // Nothing is awaited, so nothing repaints.
    EXPECT_TRUE(std::isinf(f.screen().last_output().repaint_after));

    f.desktop().dialog_answers = { { "/tmp/m.pdf" } };
    ASSERT_TRUE(f.click("Save"));
    // Saving works the same way as for a picture, with one request after a path was chosen.
    EXPECT_EQ(f.net().requests<net::rest::SaveFile>().size(), 1u);
}

}
}

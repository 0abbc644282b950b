// The files of a message: kinds and size texts, the tile fitting rules, the
// wrapping grid of 1 to 10 pictures, placeholders until a thumbnail is
// decoded (a file row when it never is), the viewer opening on a click,
// and the save flow through the file dialog with names another user chose.

#include "views/chat/attachments.h"

#include "app/pictures.h"
#include "app/png_encode.h"
#include "views/uploaded_texture.h"
#include "views/view_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

namespace views_test {
namespace {

using chat::FileKind;
using chat::Several;
namespace fs = std::filesystem;

records::FileRef picture(std::int32_t id, std::optional<std::int32_t> width = {}, std::optional<std::int32_t> height = {})
{
    return { id, fmt::format("photo-{}.jpg", id), "image/jpeg", 200'000, width, height };
}

records::FileRef document(std::int32_t id, std::string name, std::string mime, std::int64_t size)
{
    return { id, std::move(name), std::move(mime), size, {}, {} };
}

app::TimelineMessage message_with(std::vector<records::FileRef> files, bool mine = false)
{
    app::TimelineMessage m;
    m.id = "m1";
    m.sender_id = mine ? "db-1" : "db-2";
    m.files = std::move(files);
    m.mine = mine;
    return m;
}

// Draws the block alone in a column of the given width at the left of the window.
void show_block(ViewFixture& f, app::TimelineMessage const& message, float width)
{
    f.show([message, width](app::App& app, ui::Ui& ui) {
        ui::Ui column = ui.child(ui::Rect::from_min_size({ 20, 20 }, { width, 740 }), ui::Layout::top_down());
        chat::attachments(app, column, message, width);
    });
}

ui::Rect tile(ViewFixture& f, std::int32_t id)
{
    auto rect = f.screen().rect_of_test_id(chat::attachment_test_id(id));
    EXPECT_TRUE(rect) << id;
    return rect.value_or(ui::Rect::nothing());
}

TEST(Attachments, KindsBySizeCaseSensitiveMimePrefix)
{
    struct Case {
        char const* mime;
        FileKind kind;
    };
    Case const cases[] = {
        { "image/png", FileKind::Picture },
        { "image/svg+xml", FileKind::Picture },
        { "Image/PNG", FileKind::Other },
        { "video/mp4", FileKind::Video },
        { "application/pdf", FileKind::Other },
        { "image", FileKind::Other },
        { "", FileKind::Other },
    };
    for (auto const& c : cases)
        EXPECT_EQ(chat::file_kind(c.mime), c.kind) << c.mime;
}

TEST(Attachments, SizeTextsAndSecondLines)
{
    struct Case {
        std::int64_t size;
        char const* mime;
        char const* detail;
    };
    Case const cases[] = {
        { 0, "application/pdf", "0 B" },
        { 1023, "application/pdf", "1023 B" },
        { 1024, "application/pdf", "1 KB" },
        { 1'048'575, "application/pdf", "1024 KB" },
        { 1'048'576, "application/pdf", "1.0 MB" },
        { 2'621'440, "video/mp4", "2.5 MB \u00B7 save to play" },
        { 5'000'000'000'000, "application/zip", "4768371.6 MB" },
        // A size the service should never send reads as nothing at all.
        { -5, "text/plain", "0 B" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(chat::file_row_detail(document(1, "f", c.mime, c.size)), c.detail) << c.size;
}

TEST(Attachments, TilesFitTheirBoxAndAreNeverEnlarged)
{
    struct Case {
        char const* name;
        records::FileRef file;
        std::optional<ui::Vec2> thumbnail;
        float column;
        Several several;
        ui::Vec2 size;
    };
    Case const cases[] = {
        { "photo alone", picture(1, 4000, 3000), {}, 500, Several::No, { 300, 225 } },
        { "photo among others", picture(1, 4000, 3000), {}, 500, Several::Yes, { 150, 112.5f } },
        { "no sizes", picture(1), {}, 500, Several::No, { 300, 225 } },
        { "no sizes among others", picture(1), {}, 500, Several::Yes, { 150, 112.5f } },
        { "narrow column", picture(1, 4000, 3000), {}, 120, Several::No, { 120, 90 } },
        { "small picture", picture(1, 200, 100), {}, 500, Several::No, { 200, 100 } },
        { "tall picture", picture(1, 1000, 4000), {}, 500, Several::No, { 60, 240 } },
        { "zero sizes", picture(1, 0, 480), {}, 500, Several::No, { 300, 225 } },
        { "decoded thumbnail wins", picture(1, 4000, 3000), ui::Vec2 { 1000, 1000 }, 500, Several::No, { 240, 240 } },
        { "huge sizes", picture(1, 2'000'000'000, 1), {}, 500, Several::No, { 300, 300.0f / 2'000'000'000 } },
        { "no column", picture(1, 400, 300), {}, 0, Several::No, { 0, 0 } },
    };
    for (auto const& c : cases) {
        auto size = chat::tile_size(chat::tile_natural_size(c.file, c.thumbnail), c.column, c.several);
        EXPECT_NEAR(size.x, c.size.x, 0.01) << c.name;
        EXPECT_NEAR(size.y, c.size.y, 0.01) << c.name;
    }
}

TEST(Attachments, OneToTenPicturesWrapWithSixPixelGaps)
{
    for (std::int32_t count = 1; count <= 10; ++count) {
        for (bool sized : { false, true }) {
            ViewFixture f;
            signed_in(f.app());
            std::vector<records::FileRef> files;
            for (std::int32_t id = 1; id <= count; ++id)
                files.push_back(sized ? picture(id, 1600, 1200) : picture(id));
            show_block(f, message_with(files), 470);
            f.frames(2);

            float expected_w = count == 1 ? 300 : 150;
            float expected_h = count == 1 ? 225 : 112.5f;
            // Three tiles of 150 and two gaps fit in 470; the fourth wraps.
            for (std::int32_t id = 1; id <= count; ++id) {
                auto r = tile(f, id);
                EXPECT_NEAR(r.width(), expected_w, 0.01) << count << " " << id;
                EXPECT_NEAR(r.height(), expected_h, 0.01) << count << " " << id;
                int column = (id - 1) % 3;
                int line = (id - 1) / 3;
                EXPECT_NEAR(r.left(), 20 + column * (150 + 6), 0.01) << count << " " << id;
                EXPECT_NEAR(r.top(), 20 + 6 + line * (112.5 + 6), 0.01) << count << " " << id;
            }
            // Each thumbnail is asked for once, whatever the number of frames.
            f.frames(3);
            EXPECT_EQ(f.net().requests<net::rest::FetchFileImage>().size(), static_cast<std::size_t>(count));
            for (auto const& r : f.net().requests<net::rest::FetchFileImage>())
                EXPECT_FALSE(r.original);
        }
    }
}

TEST(Attachments, OwnMessagesHugTheRightEdge)
{
    ViewFixture f;
    signed_in(f.app());
    show_block(f, message_with({ picture(1), picture(2), document(3, "a.pdf", "application/pdf", 10) }, true), 500);
    f.frames(2);
    EXPECT_NEAR(tile(f, 1).right(), 520, 0.01);
    EXPECT_NEAR(tile(f, 2).right(), 520 - 150 - 6, 0.01);
    // The row does not fit beside them and wraps, still from the right.
    EXPECT_NEAR(tile(f, 3).right(), 520, 0.01);
    EXPECT_GT(tile(f, 3).top(), tile(f, 1).bottom());
}

TEST(Attachments, PlaceholderUntilTheThumbnailIsDecodedThenThePictureSize)
{
    ViewFixture f;
    signed_in(f.app());
    show_block(f, message_with({ picture(1) }), 500);
    f.frames(2);
    EXPECT_NEAR(tile(f, 1).width(), 300, 0.01);
    EXPECT_NEAR(tile(f, 1).height(), 225, 0.01);

    // A decoded 800 × 400 thumbnail gives the tile its own shape.
    f.app().account.thumbnails[1] = uploaded(800, 400, 77);
    f.frame();
    EXPECT_NEAR(tile(f, 1).width(), 300, 0.01);
    EXPECT_NEAR(tile(f, 1).height(), 150, 0.01);
}

// Thumbnails that do not decode (hostile or broken ones) turn their tiles
// into file rows with the name and Save; a picture that decodes keeps its
// tile.
TEST(Attachments, ThumbnailsThatDoNotDecodeShowAsFilesToSave)
{
    ViewFixture f;
    signed_in(f.app());
    // A PNG whose header claims 65535 × 65535 pixels (16 GB decoded).
    std::string bomb("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\xff\xff\x00\x00\xff\xff\x08\x06\x00\x00\x00\xb6\x05\xd9\x50\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x60\xa0\x0c\x00\x00\x00\x40\x00\x01\xb7\x34\x7c\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 69);
    std::string truncated_jpeg("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01", 13);
    auto [jobs_tx, jobs_rx] = net::make_channel<app::ImageJob>();
    auto [done_tx, done_rx] = net::make_channel<app::DecodedImage>();
    jobs_tx.send(app::image_job::File { 1, false, bomb });
    jobs_tx.send(app::image_job::File { 2, false, truncated_jpeg });
    jobs_tx.send(app::image_job::File { 3, false, "" });
    auto fine = app::encode_png(app::RgbaImage { 40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 90) });
    ASSERT_TRUE(fine);
    jobs_tx.send(app::image_job::File { 4, false, *fine });
    jobs_tx = {};
    app::image_decoder_thread(std::move(jobs_rx), std::move(done_tx), f.fakes.gui);
    // The App keeps what the decoder made of each, none for a failure.
    for (auto& decoded : done_rx.drain()) {
        auto& file = std::get<app::decoded_image::File>(decoded);
        EXPECT_EQ(file.texture == nullptr, file.file_id != 4) << file.file_id;
        f.app().account.thumbnails[file.file_id] = std::move(file.texture);
    }

    show_block(f, message_with({ picture(1), picture(2), picture(3), picture(4) }), 500);
    f.frames(2);
    for (std::int32_t id : { 1, 2, 3 }) {
        EXPECT_NEAR(tile(f, id).width(), 320, 0.01) << id;
        EXPECT_NEAR(tile(f, id).height(), 56, 0.01) << id;
        EXPECT_TRUE(f.shows(fmt::format("photo-{}.jpg", id))) << id;
    }
    EXPECT_NEAR(tile(f, 4).width(), 40, 0.01);
    EXPECT_NEAR(tile(f, 4).height(), 20, 0.01);

    f.desktop().dialog_answers = { { "/home/alice/Downloads/photo-2.jpg" } };
    ASSERT_TRUE(f.click_id("save-file-2"));
    auto saves = f.net().requests<net::rest::SaveFile>();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].file.id, 2);
    // The row opens no viewer.
    ASSERT_TRUE(f.click_id(chat::attachment_test_id(2)));
    EXPECT_FALSE(f.app().account.media_viewer);
}

TEST(Attachments, FileRowsShowNameSizeAndSaveThroughTheDialog)
{
    ViewFixture f;
    signed_in(f.app());
    auto hostile = document(8, "../../x", "application/pdf", 2048);
    show_block(f, message_with({ document(7, "Quarterly report.pdf", "application/pdf", 2'621'440), hostile,
                      document(9, "clip.mp4", "video/mp4", 1024), document(10, "empty.txt", "text/plain", 0) }),
        500);
    f.frames(2);
    EXPECT_TRUE(f.shows("Quarterly report.pdf"));
    EXPECT_TRUE(f.shows("2.5 MB"));
    EXPECT_TRUE(f.shows("1 KB \u00B7 save to play"));
    EXPECT_TRUE(f.shows("0 B"));
    EXPECT_NEAR(tile(f, 7).width(), 320, 0.01);
    EXPECT_NEAR(tile(f, 7).height(), 56, 0.01);
    // Rows are no pictures: nothing is fetched for them.
    EXPECT_TRUE(f.net().requests<net::rest::FetchFileImage>().empty());

    // Cancelled: nothing is saved.
    f.desktop().dialog_answers = { {}, { "/home/alice/Downloads/x" } };
    ASSERT_TRUE(f.click_id("save-file-8"));
    EXPECT_TRUE(f.net().requests<net::rest::SaveFile>().empty());
    // Chosen: the file goes only where the user said; the proposed name is
    // the plain base name.
    ASSERT_TRUE(f.click_id("save-file-8"));
    auto saves = f.net().requests<net::rest::SaveFile>();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].file, hostile);
    EXPECT_EQ(saves[0].path, fs::path("/home/alice/Downloads/x"));
    ASSERT_EQ(f.desktop().dialog_calls.size(), 2u);
    for (auto const& call : f.desktop().dialog_calls) {
        EXPECT_EQ(call.kind, "save");
        EXPECT_EQ(call.title, "Save attachment");
        EXPECT_EQ(call.default_name, "x");
    }
    // The row itself opens nothing.
    ASSERT_TRUE(f.click_id(chat::attachment_test_id(7)));
    EXPECT_FALSE(f.app().account.media_viewer);
}

TEST(Attachments, SaveButtonTooltipAndLongNamesElided)
{
    ViewFixture f;
    signed_in(f.app());
    std::string long_name(300, 'w');
    long_name += ".pdf";
    show_block(f, message_with({ document(4, long_name, "application/pdf", 10) }), 260);
    f.frames(2);
    EXPECT_FALSE(f.shows(long_name));
    bool elided = false;
    for (auto const& t : f.screen().texts()) {
        if (t.text.starts_with("www") && t.text.ends_with("\u2026")) {
            elided = true;
            EXPECT_LE(t.pos.x + t.size.x, 20 + 260 - 46 + 0.5);
        }
    }
    EXPECT_TRUE(elided);
    // The button is found by its tooltip.
    ASSERT_TRUE(f.screen().hover("Save"));
    EXPECT_TRUE(f.screen().widget_of("Save"));
}

}
}

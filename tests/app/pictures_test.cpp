/*
 * Follows a picture from its request to the texture the views draw. Sizes are worked out first,
 * then pixels are averaged down to them, and decoding uploads the result under a name made from
 * the job. The decoder works in the background: jobs are queued, and finished pictures reach the
 * app's maps when take_decoded_images is called, which is why the tests poll for them. The last
 * test checks that views can ask for a picture on each frame without the network seeing more than
 * one request.
 */
#include "helpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace app::testing {
namespace {

TEST(FitWithin, KeepsAspectRoundsAndNeverScalesUp)
{
    struct Case {
        Size source;
        std::uint32_t max;
        Size expected;
    };
    // The longer side is brought to the limit and the other is scaled with it: 4000x1000 at 1024
    // has the factor 0.256 and gives 1024x256. The shorter side is rounded, as in 300 · 160 / 900
    // = 53.3, which gives 53. It is never less than 1, so 1x3000 stays one pixel wide although
    // 0.34 would round to 0. Pictures already within the limit keep their size.
    Case const cases[] = {
        { { 4000, 1000 }, 1024, { 1024, 256 } },
        { { 4000, 1000 }, 2048, { 2048, 512 } },
        { { 1, 3000 }, 1024, { 1, 1024 } },
        { { 300, 200 }, 1024, { 300, 200 } },
        { { 1024, 1024 }, 1024, { 1024, 1024 } },
        { { 1025, 3 }, 1024, { 1024, 3 } },
        { { 900, 300 }, 160, { 160, 53 } },
        // 10 · 0.25 = 2.5: a half rounds away from zero.
        { { 400, 10 }, 100, { 100, 3 } },
        { { 320, 1 }, 160, { 160, 1 } },
        { { 1000, 5 }, 100, { 100, 1 } },
        { { 3, 1000 }, 200, { 1, 200 } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(fit_within(c.source, c.max), c.expected) << c.source.width << "x" << c.source.height;
}

// Takes one gray value per pixel, row by row, and repeats it for red, green and blue with full
// opacity. In the results, index 0 is therefore the first pixel, index 4 the second and index 3
// the first one's alpha.
RgbaImage image_of(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> gray)
{
    RgbaImage image { width, height, {} };
    for (auto v : gray) {
        image.pixels.insert(image.pixels.end(), { v, v, v, 255 });
    }
    return image;
}

TEST(AreaAverage, AveragesTheCoveredSourcePixels)
{
    // 4×2 to 2×1: each target pixel is the mean of a 2×2 block.
    auto halved = scale_area_average(image_of(4, 2, { 0, 100, 200, 40, 20, 60, 0, 0 }), { 2, 1 });
    ASSERT_EQ(halved.pixels.size(), 8u);
    // The left block holds 0, 100, 20 and 60, with the mean 45; the right one holds 200, 40, 0 and
    // 0, with the mean 60.
    EXPECT_EQ(halved.pixels[0], 45);
    EXPECT_EQ(halved.pixels[4], 60);
    EXPECT_EQ(halved.pixels[3], 255);

    // 3 to 2: the middle pixel is shared half and half.
    auto thirds = scale_area_average(image_of(3, 1, { 0, 90, 180 }), { 2, 1 });
    EXPECT_EQ(thirds.pixels[0], 30);  // (0·1 + 90·0.5) / 1.5
    EXPECT_EQ(thirds.pixels[4], 150); // (90·0.5 + 180·1) / 1.5

    // A single row keeps its value when only the other axis shrinks.
    auto column = scale_area_average(image_of(1, 4, { 8, 8, 8, 8 }), { 1, 2 });
    EXPECT_EQ(column.pixels, (std::vector<std::uint8_t> { 8, 8, 8, 255, 8, 8, 8, 255 }));
}

TEST(AreaAverage, WideThumbnailSize)
{
    // Each target pixel covers 4000 / 1024 = 3.90625 source pixels each way, so nearly all blocks
    // have partly covered edges. An even picture must stay exactly 77 throughout; weights that do
    // not add up would show here.
    RgbaImage wide { 4000, 1000, std::vector<std::uint8_t>(4000u * 1000 * 4, 77) };
    auto scaled = scale_area_average(wide, fit_within({ 4000, 1000 }, thumbnail_side));
    EXPECT_EQ(scaled.width, 1024u);
    EXPECT_EQ(scaled.height, 256u);
    EXPECT_EQ(scaled.pixels.size(), 1024u * 256 * 4);
    EXPECT_TRUE(std::all_of(scaled.pixels.begin(), scaled.pixels.end(), [](auto v) { return v == 77; }));
}

TEST(DecodeImage, UploadsNamedRgbaWithinTheLimit)
{
    FakeGui gui;
    auto texture = decode_image(gui, "file-7", bmp_bytes(4000, 1000, 200, 100, 50), thumbnail_side);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name(), "file-7");
    EXPECT_EQ(texture->width(), 1024u);
    EXPECT_EQ(texture->height(), 256u);
    // The fake window creates textures of this type, so the cast is valid here, and it gives
    // access to the pixels and the mipmap setting handed over at the upload.
    auto const& fake = static_cast<FakeTexture const&>(*texture);
    EXPECT_EQ(fake.mipmaps, Mipmaps::Linear);
    EXPECT_EQ((std::vector<std::uint8_t>(fake.pixels.begin(), fake.pixels.begin() + 4)),
        (std::vector<std::uint8_t> { 200, 100, 50, 255 }));

    auto small = decode_image(gui, "avatar-x", bmp_bytes(300, 200), thumbnail_side);
    // A picture below the limit is uploaded in its own size.
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width(), 300u);
    EXPECT_EQ(small->height(), 200u);

    // GIF and SVG are not among the formats read.
    EXPECT_EQ(decode_image(gui, "avatar-gif", "GIF89a\x01\x00\x01\x00", thumbnail_side), nullptr);
    EXPECT_EQ(decode_image(gui, "avatar-svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", thumbnail_side), nullptr);
}

TEST(TextureNames, AvatarAndFileNames)
{
    EXPECT_EQ(texture_name_of(image_job::Avatar { "https://x/a.png", {} }), "avatar-https://x/a.png");
    EXPECT_EQ(texture_name_of(image_job::File { 7, false, {} }), "file-7");
    // The original has a name of its own, so that both sizes of one file can be told apart.
    EXPECT_EQ(texture_name_of(image_job::File { 7, true, {} }), "file-7-original");
}

// Drains decoded pictures until the predicate holds. Decoding a large
// picture on a loaded machine can take seconds; a held predicate ends the
// wait at once.
template<typename Predicate>
bool wait_for(App& app, Predicate done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // Results enter the maps in this call, on the thread of the test. Without it before each
        // check the predicate could not become true, however long the wait.
        app.take_decoded_images();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(PictureDecoder, ThumbnailsOriginalsAndAvatarsLandInTheirMaps)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    auto wide = bmp_bytes(4000, 1000);
    // The same bytes are queued as a thumbnail and as an original. The flag picks the map, the
    // name and the limit: 1024 for the thumbnail and 2048 for the original.
    app.queue_image_job(image_job::File { 7, false, wide });
    app.queue_image_job(image_job::File { 7, true, wide });
    app.queue_image_job(image_job::Avatar { "https://pics/tall.png", bmp_bytes(1, 3000) });
    // The wait is for all three maps together, so the test does not depend on which job finishes
    // first.
    ASSERT_TRUE(wait_for(app, [&] {
        return app.account.thumbnails.size() == 1 && app.account.originals.size() == 1 && app.pictures.size() == 1;
    }));

    EXPECT_EQ(app.account.thumbnails.at(7)->width(), 1024u);
    EXPECT_EQ(app.account.thumbnails.at(7)->height(), 256u);
    EXPECT_EQ(app.account.originals.at(7)->name(), "file-7-original");
    EXPECT_EQ(app.account.originals.at(7)->width(), 2048u);
    EXPECT_EQ(app.account.originals.at(7)->height(), 512u);
    auto const& tall = app.pictures.at("https://pics/tall.png");
    EXPECT_EQ(tall->name(), "avatar-https://pics/tall.png");
    EXPECT_EQ(tall->width(), 1u);
    EXPECT_EQ(tall->height(), 1024u);
    // Each finished picture asks for a repaint; otherwise an idle window would not get round to
    // showing it.
    EXPECT_GE(headless.gui().repaints.load(), 3);
}

TEST(PictureDecoder, ALaterResultReplacesTheTextureAndBadBytesGiveNothing)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    app.queue_image_job(image_job::File { 3, false, bmp_bytes(10, 10) });
    ASSERT_TRUE(wait_for(app, [&] { return app.account.thumbnails.contains(3); }));

    // The broken picture is queued ahead of a good one, and the test waits for the good one. The
    // checks after it count on the jobs being handled in the order queued.
    app.queue_image_job(image_job::Avatar { "bad", "not a picture" });
    app.queue_image_job(image_job::File { 3, false, bmp_bytes(20, 10) });
    // Entry 3 already exists from the first job, so it can be read while waiting. It keeps the
    // texture 10 wide until the one 20 wide takes its place.
    ASSERT_TRUE(wait_for(app, [&] { return app.account.thumbnails.at(3)->width() == 20; }));
    EXPECT_FALSE(app.pictures.contains("bad"));
    for (auto const& upload : headless.gui().uploads())
        EXPECT_NE(upload->name(), "avatar-bad");
}

// A thumbnail that does not decode is kept as none, which the views show as
// a file to save; a full-size picture that does not decode leaves nothing.
TEST(PictureDecoder, AThumbnailThatDoesNotDecodeIsKeptAsNone)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    app.queue_image_job(image_job::File { 5, true, "not a picture" });
    app.queue_image_job(image_job::File { 5, false, "not a picture" });
    // A good original is queued last to mark the end: once it has arrived, the broken original
    // ahead of it has had its turn and can be checked for having left nothing.
    app.queue_image_job(image_job::File { 6, true, bmp_bytes(4, 4) });
    ASSERT_TRUE(wait_for(app, [&] { return app.account.thumbnails.contains(5) && app.account.originals.contains(6); }));
    EXPECT_EQ(app.account.thumbnails.at(5), nullptr);
    EXPECT_FALSE(app.account.originals.contains(5));
}

TEST(PictureRequests, AtMostOncePerRun)
{
    HeadlessApp headless;
    auto& app = *headless.app;
    // Views ask again each time they are drawn, which the loop imitates. The repeated address
    // leads to one request, and an empty address to none.
    for (int frame = 0; frame < 5; ++frame) {
        app.request_picture("https://pics/a.png");
        app.request_picture("");
    }
    auto fetched = headless.net().requests<net::rest::FetchPicture>();
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].url, "https://pics/a.png");

    // A picture already decoded (from an earlier request) is not asked for.
    app.pictures["https://pics/b.png"] = std::make_shared<Texture const>("avatar-b", 1, 1);
    app.request_picture("https://pics/b.png");
    EXPECT_EQ(headless.net().requests<net::rest::FetchPicture>().size(), 1u);

    records::FileRef file { 9, "p.png", "image/png", 10, {}, {} };
    // The two sizes of one file are remembered separately: asking for the thumbnail does not block
    // the original, and each is requested once over the three frames.
    for (int frame = 0; frame < 3; ++frame) {
        app.request_file_thumbnail(file);
        app.request_full_image(file);
    }
    auto images = headless.net().requests<net::rest::FetchFileImage>();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].file.id, 9);
    EXPECT_FALSE(images[0].original);
    EXPECT_TRUE(images[1].original);
}

}
}

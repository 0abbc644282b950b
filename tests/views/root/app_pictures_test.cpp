// The App's picture cache as the widgets see it, and photos and emoji
// pictures drawn through it.

#include "views/root/app_pictures.h"
#include "views/uploaded_texture.h"
#include "views/view_fixture.h"

#include "ui/kit/avatar.h"
#include "ui/rich/rich_paint.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace views_test {
namespace {

// Addresses of the picture requests recorded so far, in the order they were sent. The record is
// not cleared between frames, so a later size check also catches a repeated request.
std::vector<std::string> fetched(ViewFixture& f)
{
    std::vector<std::string> urls;
    for (auto const& r : f.net().requests<net::rest::FetchPicture>())
        urls.push_back(r.url);
    return urls;
}

// Index count drawn with a texture in the last frame.
size_t drawn_with(ViewFixture& f, uintptr_t texture)
{
    // One texture may be spread over several draw lists and commands, so the counts are added up.
    // A sum of 0 means the frame did not draw the texture at all.
    size_t n = 0;
    for (auto const* list : f.screen().last_output().draw_lists)
        for (auto const& cmd : list->CmdBuffer)
            if (reinterpret_cast<uintptr_t>(cmd.GetTexID()) == texture)
                n += cmd.ElemCount;
    return n;
}

TEST(AppPictures, AskTheAppOnceAndHandOutOnlyDrawablePictures)
{
    ViewFixture f;
    signed_in(f.app());
    ui::AppPictures pictures(f.app());
    pictures.request_picture("avatars/7.png");
    pictures.request_picture("avatars/7.png");
    // An empty key must start no request. The three calls therefore leave one entry: the repeat
    // and the empty key add nothing.
    pictures.request_picture("");
    EXPECT_EQ(fetched(f), std::vector<std::string> { "avatars/7.png" });
    EXPECT_FALSE(pictures.picture("avatars/7.png"));

    // Filling the map plays the part of the finished download. The last argument is the texture
    // handle, which must come back as 9 below.
    f.app().pictures["avatars/7.png"] = uploaded(64, 48, 9);
    auto picture = pictures.picture("avatars/7.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->texture.value, 9u);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 48);

    // Arrived but not drawable: the upload still waits, the window did not
    // make the texture, or the handle is empty.
    f.app().pictures["waiting"] = uploaded(8, 8, std::nullopt);
    f.app().pictures["foreign"] = std::make_shared<app::Texture const>("plain", 8, 8);
    f.app().pictures["empty"] = nullptr;
    for (auto key : { "waiting", "foreign", "empty" })
        EXPECT_FALSE(pictures.picture(key)) << key;
}

TEST(AppPictures, PhotosAndEmojiPicturesReachTheScreenOnceArrived)
{
    ViewFixture f;
    signed_in(f.app());
    // AppPictures is a local that is built again for each frame, so it can't be what remembers
    // which pictures were asked for. That memory has to outlive the frame.
    f.show([](app::App& app, ui::Ui& ui) {
        ui::AppPictures pictures(app);
        ui::kit::avatar(pictures, ui.painter(), ui::Rect::from_min_size({ 20, 20 }, { 34, 34 }), "db-2", "Bob",
            "avatars/bob.png");
        rich::paint_emoji_image(pictures, ui.painter(), ui::Rect::from_min_size({ 80, 20 }, { 24, 24 }), "party");
    });
    // The second frame would repeat both requests if they were not remembered.
    f.frames(2);
    std::string emoji = rich::emoji_picture_key("party");
    EXPECT_EQ(fetched(f), (std::vector<std::string> { "avatars/bob.png", emoji }));
    // 21 and 22 are the handles given to the two pictures further down; before that neither may be
    // drawn.
    EXPECT_EQ(drawn_with(f, 21), 0u);
    EXPECT_EQ(drawn_with(f, 22), 0u);

    f.app().pictures["avatars/bob.png"] = uploaded(80, 60, 21);
    f.app().pictures[emoji] = uploaded(32, 32, 22);
    f.frame();
    EXPECT_GT(drawn_with(f, 21), 0u);
    EXPECT_GT(drawn_with(f, 22), 0u);
    EXPECT_EQ(fetched(f).size(), 2u);
}

}
}

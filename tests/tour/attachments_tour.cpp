// The attachments of messages, the link preview card, the media viewer on
// a picture, a picture still loading and a file that is no picture, and the
// attach sheet. Pictures are drawn into real textures of the scene.

#include "tour/scene_texture.h"
#include "tour/tour.h"

#include "ui/core/context.h"
#include "ui/core/texture_cache.h"
#include "ui/core/paint/painter.h"
#include "ui/kit/palette.h"
#include "views/chat/attachments.h"
#include "views/chat/link_preview.h"
#include "views/dialogs/dialog_host.h"
#include "views/root/root.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

namespace tour {
namespace {

// A landscape of sky, sun and hills, tinted by `hue` so that tiles differ.
app::TextureHandle landscape(ui::Context& ctx, std::string const& key, int width, int height, float hue)
{
    // Four bytes per pixel with no padding between rows: 400 by 300 needs 480,000 bytes. The cast
    // comes first so that the whole product is computed in std::size_t rather than int.
    ui::ImageData image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4) };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Both coordinates run from 0 up to just under 1, with v growing downwards, so the
            // same scene fits a picture of any size.
            float u = float(x) / width;
            float v = float(y) / height;
            // Height of the ridge as a share of the picture. The two waves add at most 0.13 either
            // way, which keeps it between 0.49 and 0.75. The hue shifts only the broad wave, so
            // the outline of the hills changes along with the colours.
            float hill = 0.62f + 0.08f * std::sin(u * 7 + hue * 3) + 0.05f * std::sin(u * 17);
            // Distance is measured in shares of width and height, not in pixels, so the sun is an
            // ellipse unless the picture is square: at 400 by 300 it reaches 36 pixels sideways
            // and 27 up and down.
            float sun = std::hypot(u - 0.72f, v - 0.28f);
            std::uint8_t r, g, b;
            if (v > hill) {
                // With a hue from 0 to 1 the channel formulas stay within a byte; at 0.9 this one
                // gives about 94. A hue far outside that range could overflow the conversion to
                // std::uint8_t, which is undefined for floats.
                r = std::uint8_t(40 + 60 * hue);
                g = std::uint8_t(110 + 60 * (1 - v));
                b = std::uint8_t(60 + 40 * hue);
            } else if (sun < 0.09f) {
                r = 255, g = 214, b = 120;
            } else {
                r = std::uint8_t(90 + 120 * v * hue);
                g = std::uint8_t(140 + 60 * v);
                b = std::uint8_t(230 - 40 * v);
            }
            // Rows are stored top to bottom, so pixel (x, y) starts at (y * width + x) * 4. Alpha
            // is 255, fully opaque.
            auto* px = &image.rgba[(std::size_t(y) * width + x) * 4];
            px[0] = r, px[1] = g, px[2] = b, px[3] = 255;
        }
    }
    // Callers pass a different key for each picture, as the key is what the texture cache is given
    // to tell them apart.
    auto poll = ctx.textures().load_image(key, image);
    return std::make_shared<SceneTexture const>(width, height, poll.texture);
}

// Opens room 3 and marks it as the joined one; the two ids have to agree. Signing in comes first
// because it prepares the account these lines build on.
void room_open(app::App& app)
{
    demo::signed_in(app);
    app.conversation.open_chat = app::ChatTarget::room(3);
    app.account.joined_room = 3;
}

// The name and size follow from the id: photo 1 is IMG_202401.jpg with 1,801,000 bytes. The id is
// also the key under which pictures_once stores a thumbnail.
records::FileRef photo(std::int32_t id, std::int32_t w, std::int32_t h)
{
    return { id, fmt::format("IMG_20{}.jpg", 2400 + id), "image/jpeg", 1'800'000 + id * 1000, w, h };
}

app::TimelineMessage shared_message()
{
    app::TimelineMessage m;
    m.id = "tour-files";
    m.sender_id = "db-2";
    m.sender_name = "Bob Stone";
    m.text = "Photos from Friday, the minutes, and the article: https://news.example/launch";
    // A landscape, a portrait and a wide photo, then two files without pixel dimensions.
    m.files = {
        photo(1, 1600, 1200),
        photo(2, 1200, 1600),
        photo(3, 1600, 900),
        { 4, "Meeting minutes, 26 December.pdf", "application/pdf", 248'320, {}, {} },
        { 5, "walkthrough.mp4", "video/mp4", 7'340'032, {}, {} },
    };
    return m;
}

// Fills the thumbnails (the third never arrives) and the preview picture
// once the scene has a texture cache.
void pictures_once(app::App& app, ui::Context& ctx)
{
    // Draw callbacks may run for several frames, so thumbnail 1 serves as the mark that the work
    // is done. Anything else that sets it beforehand would also skip the other pictures and the
    // preview.
    if (app.account.thumbnails.contains(1))
        return;
    app.account.thumbnails[1] = landscape(ctx, "tour-1", 400, 300, 0.1f);
    app.account.thumbnails[2] = landscape(ctx, "tour-2", 300, 400, 0.6f);
    // Two keys have to line up: the picture is stored under the image address that ends the
    // LinkPreview below, and the preview under the link that appears in the message text.
    app.pictures["https://news.example/launch.png"] = landscape(ctx, "tour-card", 600, 314, 0.9f);
    app.link_previews["https://news.example/launch"] = records::LinkPreview {
        "https://news.example/launch",
        "The launch went well: what the first week showed",
        "Seven days in, the numbers are in. Here is what went right, what broke, and what comes next for the "
        "team and the people who use it every day. A long description is cut after its second line.",
        "news.example",
        "https://news.example/launch.png",
    };
}

}

TEST(Tour, AttachmentsAndLinkPreview)
{
    shoot({ "message-attachments",
        [](app::App& app) { room_open(app); },
        [](app::App& app, ui::Ui& ui) {
            // Runs before the drawing below, which looks for the thumbnails and the preview in the
            // app.
            pictures_once(app, ui.ctx());
            // Drawn without the root view, so the theme's background is painted here.
            ui.painter().rect_filled(ui.max_rect(), 0, ui::theme::active_palette().background);
            static std::vector<std::string> const names { "Bob Stone" };
            auto message = shared_message();
            // Own message, made from a copy with a new id. Its single photo reuses id 1 and
            // therefore the thumbnail already loaded, although its stated shape is 16:9.
            auto mine = message;
            mine.id = "tour-mine";
            mine.mine = true;
            mine.text = "https://news.example/launch";
            mine.files = { photo(1, 1600, 900) };
            // Leaves 20 units free on both sides and stops growing at 520: 390 available units
            // give a column of 350.
            float column = std::min(ui.available_width() - 40, 520.0f);
            ui::Ui others = ui.child(ui::Rect::from_min_size({ 20, 20 }, { column, 760 }), ui::Layout::top_down());
            // The card and the attachments share one top-down child, so the order of these calls
            // is their order on the screen.
            chat::link_preview_card(app, others, message, names, "Alice Martin", column);
            chat::attachments(app, others, message, column);
            float right = ui.max_rect().right() - 20;
            // Placed 16 units below the other sender's column. The bottom edge of that column is
            // known only once its contents are drawn, so this child has to be created after them.
            ui::Ui own = ui.child(ui::Rect::from_min_max({ right - column, others.min_rect().bottom() + 16 }, { right, 780 }),
                ui::Layout::top_down(ui::Align::Max));
            chat::attachments(app, own, mine, column);
        } });
}

TEST(Tour, MediaViewer)
{
    shoot({ "media-viewer-picture",
        [](app::App& app) {
            room_open(app);
            app.account.media_viewer = photo(1, 1600, 1200);
        },
        [](app::App& app, ui::Ui& ui) {
            pictures_once(app, ui.ctx());
            ui::draw_root(app, ui);
        } });
    // No draw callback here, so pictures_once does not run and photo 3 has no picture. Even there,
    // thumbnail 3 is left out.
    shoot({ "media-viewer-loading", [](app::App& app) {
               room_open(app);
               app.account.media_viewer = photo(3, 1600, 900);
           } });
    // The same PDF as in the shared message, again with empty dimensions.
    shoot({ "media-viewer-file", [](app::App& app) {
               room_open(app);
               app.account.media_viewer = records::FileRef { 4, "Meeting minutes, 26 December.pdf", "application/pdf",
                   248'320, {}, {} };
           } });
}

TEST(Tour, AttachSheet)
{
    // The sheet belongs to a conversation, so a room is opened before the flag is set.
    shoot({ "attach-sheet", [](app::App& app) {
               room_open(app);
               app.account.attach_menu_open = true;
           } });
}

}

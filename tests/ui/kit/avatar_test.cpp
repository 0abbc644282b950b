/*
 * Checks the small round pieces of the interface: initials, avatar colours, cropped photos, count
 * pills, dots and the "NEW" badge. The text and colour functions are called directly with tables
 * of cases. The painted pieces are drawn inside a harness frame, where record() gathers the
 * circles, rectangles, meshes and texts, and the expectations run on that copy after the frame.
 * Shapes are looked up by index, so the order of painting is part of what is tested. Text sizes
 * are measured with text_galley instead of being written down as numbers.
 */
#include "ui/kit/avatar.h"
#include "ui/kit/initials.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"
#include "ui/kit/pills.h"
#include "ui/testing/harness.h"
#include "ui/testing/recorder.h"

#include "../headless/printers.h"
#include "palette_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace ui;
using namespace ui::kit;
using ui::testkit::record;
using ui::testkit::Recorded;

namespace {

// A picture cache the test fills by hand; it remembers what was asked for.
class FakePictures final : public PictureSource {
public:
    // Repeated requests are kept too, so a test can tell how many frames asked and not only which
    // keys.
    void request_picture(std::string const& key) override { requests.push_back(key); }
    // Gives nothing until the test puts an entry into loaded, which stands for a download that has
    // not arrived. Asking here leaves requests untouched.
    std::optional<Picture> picture(std::string const& key) const override
    {
        auto it = loaded.find(key);
        if (it == loaded.end())
            return std::nullopt;
        return it->second;
    }
    std::vector<std::string> requests;
    std::map<std::string, Picture> loaded;
};

// The reference luminance, written out in doubles.
double luminance(Color c)
{
    // Turns an sRGB channel into linear light: a straight line near black, a power curve above it.
    // For example 128 becomes 128 / 255 = 0.502 and then about 0.216.
    auto lin = [](uint8_t v) {
        double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and a grey gives its linear channel value.
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

}

TEST(Initials, TakeTwoCharactersOfOneWordOrTheEndsOfSeveral)
{
    struct Case {
        char const* name;
        char const* initials;
    };
    // Blank names give a question mark. One word gives its first two characters, several give the
    // first character of the first and of the last word, so the middle name in "Ada Lovelace King"
    // is passed over. Upper-casing may lengthen the result: "ß" becomes "SS", which makes three
    // letters of "ßa". An emoji counts as one character.
    Case cases[] = {
        { "", "?" },
        { " \t\n ", "?" },
        { "ada", "AD" },
        { "a", "A" },
        { "Ada Lovelace King", "AK" },
        { "  ada \t lovelace  ", "AL" },
        { "élan", "ÉL" },
        { "ßa", "SSA" },
        { "Øystein ärlig", "ØÄ" },
        { "李 小龙", "李小" },
        { "😀 ok", "😀O" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(initials(c.name), c.initials) << '"' << c.name << '"';
}

TEST(AvatarColour, HashesTheKeyOverUtf16UnitsAndFallsBackToTheName)
{
    struct Case {
        char const* key;
        char const* name;
        uint32_t index;
    };
    // The hash starts at 0 and takes h * 31 + unit for each unit; the index is the hash modulo 10.
    // For "db-1" the steps are 100, 3198, 99183 and 3074722, so the index is 2. The name is hashed
    // only where the key is empty: "a" as a name gives 97 % 10 = 7.
    Case cases[] = {
        { "a", "Zed", 97 % 10 },
        { "db-1", "Ada", 3074722 % 10 },
        { "", "a", 7 },
        // U+1F600 counts as its two surrogates D83D DE00.
        { "😀", "", (0xD83Du * 31 + 0xDE00u) % 10 },
        { "", "", 0 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(avatar_colour_index(c.key, c.name), c.index) << c.key << "/" << c.name;
    // The same display name with different keys may differ; the key wins.
    EXPECT_NE(avatar_colour_index("db-1", "Sam"), avatar_colour_index("db-2", "Sam"));

    // A long key wraps around 32 bits rather than overflowing into garbage.
    std::string long_key(40, 'z');
    // Unsigned arithmetic wraps modulo 2^32 by definition, which makes this a valid reference for
    // the long key. Going byte by byte is enough because 'z' is ASCII, where a byte equals its
    // UTF-16 unit.
    uint32_t h = 0;
    for (char c : long_key)
        h = h * 31 + static_cast<uint8_t>(c);
    EXPECT_EQ(avatar_colour_index(long_key, ""), h % 10);

    EXPECT_FLOAT_EQ(relative_luminance(Color::white()), 1);
    EXPECT_FLOAT_EQ(relative_luminance(Color::black()), 0);
    EXPECT_NEAR(relative_luminance(Color::rgb(128, 128, 128)), 0.2158605, 1e-5);
}

using Avatar = PaletteTest;

TEST_F(Avatar, InitialsCircleUsesTheColourOfTheKeyAndAReadableText)
{
    // The digit is shifted by two because '0' is 48 and 48 % 10 is 8. So i = 0 uses '2' (50), and
    // i = 8 wraps round to '0' (48), which covers each of the ten colours once.
    for (uint32_t i = 0; i < 10; ++i) {
        // A one-character key c hashes to c itself.
        std::string key(1, static_cast<char>('0' + (i + 2) % 10));
        ASSERT_EQ(avatar_colour_index(key, ""), i);
        testkit::Harness h;
        Recorded painted;
        Rect rect = Rect::from_min_size({ 20, 20 }, { 40, 40 });
        h.frame([&](Ui& ui) { painted = record(ui, [&] { initials_avatar(ui.painter(), rect, key, "Ada Lovelace"); }); });
        ASSERT_EQ(painted.circles.size(), 2u);
        Color fill = theme::AVATAR_COLOURS[i];
        EXPECT_EQ(painted.circles[0].fill, fill);
        EXPECT_EQ(painted.circles[0].radius, 20);
        EXPECT_EQ(painted.circles[0].center, rect.center());
        // The outline is 1 wide, so a radius of 19.5 puts its outer edge at 20, level with the
        // filled circle.
        EXPECT_EQ(painted.circles[1].radius, 19.5f);
        EXPECT_EQ(painted.circles[1].stroke, (Stroke { 1, Color::hex(0x14141414) }));
        auto const* text = painted.find_text("AL");
        ASSERT_NE(text, nullptr);
        // The expected ink comes from the luminance function above, not from the kit's own one, so
        // an error there cannot hide itself. Fills brighter than 0.2 take the dark ink, the others
        // white.
        EXPECT_EQ(text->color, luminance(fill) > 0.2 ? Color::hex(0x15132EFF) : Color::white()) << i;
        // Size round(40 × 0.4) = 16, centred.
        EXPECT_FLOAT_EQ(text->size.y, text_galley(h.ctx(), "AL", 16, 700, Color::white())->size().y);
        EXPECT_FLOAT_EQ(text->pos.x + text->size.x / 2, rect.center().x);
    }
}

TEST_F(Avatar, ThePhotoIsAskedForAndShownOnceItArrivesInitialsUntilThen)
{
    testkit::Harness h;
    FakePictures pictures;
    Rect rect = Rect::from_min_size({ 0, 0 }, { 36, 36 });
    Recorded painted;
    std::optional<std::string_view> url;
    // The lambda holds url by reference, so each frame draws with whatever the test assigned last.
    auto draw = [&](Ui& ui) { painted = record(ui, [&] { avatar(pictures, ui.painter(), rect, "db-5", "Ada", url); }); };

    // No address and an empty address are treated alike: nothing is requested and the two circles
    // of the initials are painted.
    for (auto missing : { std::optional<std::string_view>(), std::optional<std::string_view>("") }) {
        url = missing;
        h.frame(draw);
        EXPECT_TRUE(pictures.requests.empty());
        EXPECT_EQ(painted.circles.size(), 2u);
    }

    url = "https://pics.example/ada.png";
    h.frame(draw);
    EXPECT_EQ(pictures.requests, std::vector<std::string> { "https://pics.example/ada.png" });
    EXPECT_EQ(painted.circles.size(), 2u);
    EXPECT_TRUE(painted.meshes.empty());

    pictures.loaded["https://pics.example/ada.png"] = { TextureId { 77 }, 64, 64 };
    h.frame(draw);
    // The count goes from one to two because the photo is requested in every frame drawn with an
    // address, even when it is already loaded.
    EXPECT_EQ(pictures.requests.size(), 2u);
    EXPECT_TRUE(painted.circles.empty());
    ASSERT_EQ(painted.meshes.size(), 1u);
    EXPECT_EQ(painted.meshes[0].texture, TextureId { 77 });
}

TEST_F(Avatar, RoundImagesAreCroppedToTheirMiddleSquare)
{
    struct Case {
        int width, height;
        float u0, u1, v0, v1;
    };
    // The shorter side is used whole and the longer one is cut equally at both ends. At 800 by 200
    // the square covers 200 / 800 = 0.25 of the width, so u runs from (1 - 0.25) / 2 = 0.375 to
    // 0.625. A size of 0 by 0 has no ratio to work from and shows the whole texture.
    Case cases[] = {
        { 300, 600, 0, 1, 0.25f, 0.75f },
        { 800, 200, 0.375f, 0.625f, 0, 1 },
        { 50, 50, 0, 1, 0, 1 },
        { 0, 0, 0, 1, 0, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        testkit::Harness h;
        Rect rect = Rect::from_min_size({ 10, 10 }, { 40, 40 });
        Recorded painted;
        std::vector<Vertex> vertices;
        h.frame([&](Ui& ui) {
            painted = record(ui, [&] { paint_round_image(ui.painter(), rect, TextureId { 5 }, c.width, c.height); });
            auto const& layer = ui.ctx().layer_shapes(ui.painter().layer());
            // A failed ASSERT leaves only this lambda. The vertices then stay empty, and the check
            // after the frame ends the test.
            ASSERT_EQ(painted.meshes.size(), 1u);
            auto const& m = painted.meshes[0];
            vertices.assign(layer.vertices.begin() + m.first_vertex, layer.vertices.begin() + m.first_vertex + m.vertex_count);
        });
        ASSERT_FALSE(vertices.empty());
        // The starting values lie outside the range 0 to 1 on the wrong side, so the first vertex
        // replaces them all.
        float u0 = 2, u1 = -1, v0 = 2, v1 = -1;
        for (auto const& v : vertices) {
            u0 = std::min(u0, v.uv.x), u1 = std::max(u1, v.uv.x);
            v0 = std::min(v0, v.uv.y), v1 = std::max(v1, v.uv.y);
            // The circle's radius is 20; two points of slack are allowed sideways. Only the
            // horizontal distance is checked.
            EXPECT_LE((v.pos - rect.center()).x * (v.pos - rect.center()).x, 22 * 22);
        }
        EXPECT_NEAR(u0, c.u0, 0.02f);
        EXPECT_NEAR(u1, c.u1, 0.02f);
        EXPECT_NEAR(v0, c.v0, 0.02f);
        EXPECT_NEAR(v1, c.v1, 0.02f);
    }
}

using Pills = PaletteTest;

TEST_F(Pills, CountPillShowsUpTo99AndNeverNarrowerThanACircle)
{
    Color fill = Color::hex(0x223344FF), ink = Color::hex(0xEEEEEEFF);
    // 99 is the last count shown exactly and 100 the first one shortened.
    for (auto [count, text] : { std::pair<uint64_t, char const*> { 3, "3" }, { 99, "99" }, { 100, "99+" }, { 12345, "99+" } }) {
        testkit::Harness h;
        Response r;
        Recorded painted;
        h.frame([&](Ui& ui) { painted = record(ui, [&] { r = count_pill(ui, count, fill, ink); }); });
        float tw = text_galley(h.ctx(), text, 10.5f, 700, ink)->size().x;
        // The text gets 10 points of room in all, but the width never drops below the height of
        // 17. A single digit falls under that limit, so its pill is as wide as it is high.
        EXPECT_FLOAT_EQ(r.rect.width(), std::max(tw + 10, 17.0f)) << text;
        EXPECT_EQ(r.rect.height(), 17);
        ASSERT_EQ(painted.rects.size(), 1u);
        EXPECT_EQ(painted.rects[0].fill, fill);
        EXPECT_EQ(painted.rects[0].radii, CornerRadii::same(9));
        ASSERT_NE(painted.find_text(text), nullptr) << text;
        EXPECT_EQ(painted.find_text(text)->color, ink);
        if (count < 10) {
            EXPECT_EQ(r.rect.width(), 17);
        }
    }
}

TEST_F(Pills, DotsAndTheNewBadgeSitWhereTheyAreToldInThePaletteColours)
{
    auto const& p = theme::active_palette();
    testkit::Harness h;
    Recorded painted;
    Rect badge;
    Rect avatar_rect = Rect::from_min_size({ 100, 100 }, { 40, 40 });
    // The order of these calls fixes the indices below: each dot paints two circles, the larger
    // one first, so 0 and 1 are the unread dot, 2 and 3 online, 4 and 5 offline.
    h.frame([&](Ui& ui) {
        painted = record(ui, [&] {
            unread_dot(ui.painter(), { 50, 60 }, 4);
            presence_dot(ui.painter(), avatar_rect, Presence::Online);
            presence_dot(ui.painter(), avatar_rect, Presence::Offline);
            badge = new_badge(ui.painter(), 300, 40);
        });
    });
    ASSERT_EQ(painted.circles.size(), 6u);
    // The soft circle behind the dot is two points larger than the radius passed in: 4 + 2 = 6.
    EXPECT_EQ(painted.circles[0].radius, 6);
    EXPECT_EQ(painted.circles[0].fill, p.accent_soft);
    EXPECT_EQ(painted.circles[1].radius, 4);
    EXPECT_EQ(painted.circles[1].fill, p.accent_text);
    // The centre lies 4.5 points in from the avatar's bottom right corner at 140, so the backing
    // circle of radius 5.5 reaches one point past the edge.
    EXPECT_EQ(painted.circles[2].center, (Vec2 { 135.5f, 135.5f }));
    EXPECT_EQ(painted.circles[2].radius, 5.5f);
    EXPECT_EQ(painted.circles[2].fill, p.surface);
    EXPECT_EQ(painted.circles[3].radius, 3.8f);
    EXPECT_EQ(painted.circles[3].fill, p.success);
    EXPECT_EQ(painted.circles[5].fill, p.offline);

    float width = text_galley(h.ctx(), "NEW", 10, 700, p.accent_text)->size().x + 14;
    // The badge is given its right edge and its vertical centre. It grows to the left with its
    // text, and its height of 17 spans 40 - 8.5 to 40 + 8.5.
    EXPECT_EQ(badge, Rect::from_min_max({ 300 - width, 31.5f }, { 300, 48.5f }));
    ASSERT_EQ(painted.rects.size(), 1u);
    EXPECT_EQ(painted.rects[0].fill, p.accent_soft);
    EXPECT_EQ(painted.rects[0].radii, CornerRadii::same(8.5f));
    ASSERT_NE(painted.find_text("NEW"), nullptr);
    EXPECT_EQ(painted.find_text("NEW")->color, p.accent_text);

    // An invisible painter paints none of the dots.
    h.frame([&](Ui& ui) {
        ui.set_invisible();
        // This assignment replaces the six circles of the first frame, so the check below speaks
        // for this frame alone, the initials circle included.
        painted = record(ui, [&] {
            unread_dot(ui.painter(), { 50, 60 }, 4);
            presence_dot(ui.painter(), avatar_rect, Presence::Online);
            initials_avatar(ui.painter(), avatar_rect, "k", "Ada");
        });
    });
    EXPECT_TRUE(painted.circles.empty());
}

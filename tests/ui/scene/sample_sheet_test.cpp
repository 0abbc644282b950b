// A sample sheet of the core's shapes and text, rendered in a real window
// with OpenGL and checked pixel by pixel against the rectangles the scene
// recorded. The picture is kept in the build folder for people to look at.

#include "ui/core/frame.h"
#include "ui/core/paint/meshes.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/core/texture_cache.h"
#include "ui/core/widgets.h"
#include "ui/testing/scene.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ui;

namespace {

// The checks tell shapes apart by these values, so a colour changed here must stay further from
// `background` than the tolerance used on it. Red is 183 away in green alone, far beyond 12.
Color const background = Color::rgb(230, 231, 235);
Color const red = Color::rgb(224, 48, 58);
Color const green = Color::rgb(48, 192, 96);
Color const blue = Color::rgb(48, 96, 224);
Color const yellow = Color::rgb(240, 192, 32);
Color const magenta = Color::rgb(220, 40, 200);
Color const cyan = Color::rgb(40, 200, 220);
Color const ink = Color::rgb(20, 22, 30);
Color const orange = Color::rgb(255, 128, 0);
Color const sky = Color::rgb(0, 128, 255);

struct Pixel {
    int r, g, b;
};

// Reads the finished picture in the same points that draw_sheet used. It keeps a reference to the
// scene result, so that result must outlive the sheet.
class Sheet {
public:
    explicit Sheet(testkit::SceneResult const& result)
        : m_result(result)
    {
    }
    Pixel at(float x, float y) const
    {
        auto const& img = m_result.image;
        // Points become pixels by scaling and cutting off the fraction: x = 100.6 at 2 pixels per
        // point gives pixel 201. The clamp keeps a sample outside the picture from reading past
        // the buffer, so such a sample returns an edge pixel instead of failing.
        int px = std::clamp(static_cast<int>(x * m_result.pixels_per_point), 0, img.width - 1);
        int py = std::clamp(static_cast<int>(y * m_result.pixels_per_point), 0, img.height - 1);
        auto const* p = &img.rgba[(static_cast<size_t>(py) * img.width + px) * 4];
        return { p[0], p[1], p[2] };
    }
    Rect rect(std::string const& name) const
    {
        auto r = m_result.rects.find(name);
        // A missing name marks the test as failed but does not stop it; the caller goes on with a
        // default Rect, so later checks on it may fail as well.
        EXPECT_TRUE(r) << name;
        return r.value_or(Rect {});
    }
    // Pixels inside a rectangle that differ clearly from the background.
    int marked(Rect r) const
    {
        // Samples one spot per point, so the count does not grow with the pixel density: a 10 by
        // 10 rectangle gives at most 100 even at 2 pixels per point. A sample counts as soon as
        // one channel is more than 40 off.
        int n = 0;
        for (float y = r.min.y; y < r.max.y; y += 1)
            for (float x = r.min.x; x < r.max.x; x += 1)
                if (!near(at(x, y), background, 40))
                    ++n;
        return n;
    }
    static bool near(Pixel p, Color c, int tolerance = 12)
    {
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    }

private:
    testkit::SceneResult const& m_result;
};

// What the sheet laid out, for checks that are not about pixels.
struct SheetFacts {
    size_t wrapped_rows { 0 };
    size_t elided_rows { 0 };
    bool elided { false };
};

// Draws in points and records each checked shape under the name that the test later passes to
// Sheet::rect, so a renamed entry must change in both places. Paint order matters: later shapes
// cover earlier ones, which is why the background goes first.
void draw_sheet(Context& ctx, Ui& root, testkit::RectDump& dump, SheetFacts& facts)
{
    ctx.set_theme(SystemTheme::Light);
    auto& p = root.painter();
    p.rect_filled(ctx.screen_rect(), {}, background);

    Rect corners = Rect::from_min_max({ 20, 20 }, { 140, 100 });
    p.rect_filled(corners, CornerRadii { 0, 24, 24, 0 }, red);
    dump.add("corners", corners);

    Rect stroked = Rect::from_min_max({ 160, 20 }, { 280, 100 });
    p.rect_stroke(stroked, 12, { 4, green });
    dump.add("stroke", stroked);

    Rect pill = Rect::from_min_max({ 300, 40 }, { 440, 80 });
    // The radius is far larger than the shape; the corner check expects fully round ends, which
    // for a height of 40 means a radius of 20.
    p.rect_filled(pill, 255, blue);
    dump.add("pill", pill);

    p.circle({ 500, 60 }, 36, yellow, { 2, Color::white() });
    dump.add("circle", Rect::from_center_size({ 500, 60 }, { 72, 72 }));

    Rect dashed = Rect::from_min_max({ 560, 24 }, { 700, 96 });
    std::vector<Vec2> outline;
    rounded_rect_points(outline, dashed, CornerRadii::same(16), 9);
    p.dashed_path(outline, true, { 2, ink }, 6, 4);
    dump.add("dashed", dashed);

    Rect gradient = Rect::from_min_max({ 720, 20 }, { 860, 100 });
    p.mesh(diagonal_gradient(ctx, gradient, {}, Color::rgb(255, 0, 0), Color::rgb(0, 0, 255)));
    dump.add("gradient", gradient);

    Rect shadowed = Rect::from_min_max({ 40, 160 }, { 160, 240 });
    // The shadow goes before the white rectangle, which must cover its middle: the check at the
    // centre expects white.
    p.shadow(shadowed, CornerRadii::same(12), Color::black_alpha(200), 30, { 0, 10 });
    p.rect_filled(shadowed, 12, Color::white());
    dump.add("shadow", shadowed);

    // A 4 x 4 checker cropped to its middle 2 x 2 cells, with round corners.
    ImageData checker;
    checker.width = 4;
    checker.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            Color c = (x + y) % 2 ? orange : sky;
            checker.rgba.insert(checker.rgba.end(), { c.r, c.g, c.b, 255 });
        }
    auto texture = ctx.textures().find("checker");
    // Loaded on the first call and found by name afterwards, so drawing the sheet again does not
    // load it twice.
    if (!texture) {
        TextureOptions nearest;
        nearest.filter = TextureFilter::Nearest;
        texture = ctx.textures().load_image("checker", checker, nearest);
    }
    Rect picture = Rect::from_min_max({ 200, 150 }, { 320, 270 });
    // The source rectangle is in fractions of the texture: 0.25 to 0.75 of 4 cells takes cells 1
    // and 2. Each fills 60 of the 120 points.
    p.image(texture->texture, picture, Rect::from_min_max({ 0.25f, 0.25f }, { 0.75f, 0.75f }), Color::white(), CornerRadii::same(20));
    dump.add("image", picture);

    Rect clipped = Rect::from_min_max({ 360, 150 }, { 500, 270 });
    Rect clip = Rect::from_min_max({ 380, 170 }, { 480, 250 });
    p.with_clip_rect(clip).rect_filled(clipped, {}, magenta);
    dump.add("clip", clip);
    dump.add("clipped", clipped);

    Rect faded = Rect::from_min_max({ 540, 150 }, { 660, 270 });
    p.rect_filled(faded, {}, Color::black());
    Painter half = p;
    half.set_opacity(0.5f);
    half.rect_filled(faded.shrink(20), {}, Color::white());
    dump.add("faded", faded.shrink(20));

    // A frame whose size is known only after its content: its shapes sit in
    // slots reserved before the label.
    Ui slot_area = root.child(Rect::from_min_max({ 700, 150 }, { 880, 270 }), Layout::top_down());
    Frame frame = Frame::none().with_fill(cyan).with_inner_margin(Margin::same(14)).with_rounding(CornerRadii::same(10));
    Response framed = frame.show(slot_area, [&](Ui& ui) { label(ui, "slot", TextFormat::simple(18, 700, ink)); });
    dump.add("slot", framed.rect);

    // Text.
    Ui text = root.child(Rect::from_min_max({ 20, 300 }, { 880, 620 }), Layout::top_down());
    text.set_item_spacing({ 8, 10 });
    LayoutJob job;
    job.append("Heading ", 0, TextFormat::simple(18, 700, ink));
    TextFormat italic = TextFormat::simple(18, 400, ink);
    italic.italic = true;
    job.append("italic ", 0, italic);
    job.append("colour ", 0, TextFormat::simple(18, 600, red));
    TextFormat spaced = TextFormat::simple(18, 500, blue);
    spaced.letter_spacing = 3;
    job.append("spaced", 0, spaced);
    dump.add("heading", galley_label(text, ctx.layout(job)).rect);

    std::string paragraph = "Wrapped text flows onto further rows when it meets the wrap width, breaking at spaces and "
                            "keeping every word whole where it can.";
    auto wrapped = ctx.layout_simple(paragraph, TextFormat::simple(15, 400, ink), 300);
    dump.add("wrapped", galley_label(text, wrapped).rect);
    facts.wrapped_rows = wrapped->rows().size();

    // The same paragraph, which needs at least three rows at a width of 300, cannot fit in two
    // rows at 260, so the layout has to cut it.
    LayoutJob elided = LayoutJob::simple(paragraph, TextFormat::simple(15, 400, ink), 260);
    elided.max_rows = 2;
    auto short_galley = ctx.layout(elided);
    dump.add("elided", galley_label(text, short_galley).rect);
    facts.elided_rows = short_galley->rows().size();
    facts.elided = short_galley->elided();

    text.horizontal([&](Ui& row) {
        for (uint16_t weight : { 400, 500, 600, 700, 800 })
            label(row, "Weight", TextFormat::simple(16, weight, ink));
    });

    // Static, so the edited string outlives one call and stays the same object if the sheet is
    // drawn again. The escape is the four UTF-8 bytes of one emoji.
    static std::string edited = "Emoji \xF0\x9F\x98\x80 survive";
    Ui field_area = text.child(Rect::from_min_size(text.cursor(), { 320, 40 }), Layout::top_down());
    auto out = TextEdit::singleline(edited).id(Id::make("sheet-field")).format(TextFormat::simple(15, 400, ink)).show(field_area);
    dump.add("field", out.response.rect);
}

}

TEST(SampleSheet, RendersShapesAndText)
{
    std::filesystem::create_directories(MORAVINE_SCREENSHOT_DIR);
    testkit::SceneOptions options;
    // Large enough for the coordinates in draw_sheet, which reach 880 by 620. A shape beyond the
    // size would be sampled at the edge, because Sheet::at clamps.
    options.size = { 900, 640 };
    options.png_path = std::string(MORAVINE_SCREENSHOT_DIR) + "/sample-sheet.png";
    options.rects_path = std::string(MORAVINE_SCREENSHOT_DIR) + "/sample-sheet.rects";
    SheetFacts facts;
    auto result = testkit::run_scene(options, [&](Context& ctx, Ui& root, testkit::RectDump& dump) { draw_sheet(ctx, root, dump, facts); });
    ASSERT_TRUE(result) << result.error();
    Sheet sheet(*result);

    // Per-corner radii: the square corner is filled, the round one is not.
    Rect corners = sheet.rect("corners");
    EXPECT_TRUE(Sheet::near(sheet.at(corners.center().x, corners.center().y), red));
    EXPECT_TRUE(Sheet::near(sheet.at(corners.min.x + 2, corners.min.y + 2), red));
    // The sample at (138, 22) is about 31 from the arc's centre at (116, 44), outside the radius
    // of 24.
    EXPECT_TRUE(Sheet::near(sheet.at(corners.max.x - 2, corners.min.y + 2), background));

    // An inside stroke stays within its rectangle.
    Rect stroked = sheet.rect("stroke");
    // The stroke, 4 wide, covers x from 160 to 164, so 162 hits its middle. Centred on the edge it
    // would cover 158 to 162 and colour the next sample, at 158.
    EXPECT_TRUE(Sheet::near(sheet.at(stroked.min.x + 2, stroked.center().y), green, 20));
    EXPECT_TRUE(Sheet::near(sheet.at(stroked.min.x - 2, stroked.center().y), background));
    EXPECT_TRUE(Sheet::near(sheet.at(stroked.center().x, stroked.center().y), background));

    Rect pill = sheet.rect("pill");
    EXPECT_TRUE(Sheet::near(sheet.at(pill.center().x, pill.center().y), blue));
    EXPECT_TRUE(Sheet::near(sheet.at(pill.min.x + 2, pill.min.y + 2), background));

    Rect circle = sheet.rect("circle");
    EXPECT_TRUE(Sheet::near(sheet.at(circle.center().x, circle.center().y), yellow));
    // Near a corner of the bounding box: (468, 28) is about 45 from the centre, beyond the radius
    // of 36 and its stroke.
    EXPECT_TRUE(Sheet::near(sheet.at(circle.min.x + 4, circle.min.y + 4), background));

    // Dashes: along the straight top edge both ink and gaps show.
    Rect dashed = sheet.rect("dashed");
    int ink_pixels = 0, gaps = 0;
    // Skipping 20 at either end leaves out the corners of radius 16. One sample per point from 580
    // to 679 makes 100, and the two minimum counts leave room for dash ends that blend with the
    // background.
    for (float x = dashed.min.x + 20; x < dashed.max.x - 20; x += 1) {
        if (Sheet::near(sheet.at(x, dashed.min.y), background, 30))
            ++gaps;
        else
            ++ink_pixels;
    }
    EXPECT_GT(ink_pixels, 40);
    EXPECT_GT(gaps, 20);

    // The diagonal gradient runs from red at the top-left to blue.
    Rect gradient = sheet.rect("gradient");
    Pixel tl = sheet.at(gradient.min.x + 2, gradient.min.y + 2);
    Pixel br = sheet.at(gradient.max.x - 3, gradient.max.y - 3);
    Pixel mid = sheet.at(gradient.center().x, gradient.center().y);
    EXPECT_GT(tl.r, 230);
    EXPECT_LT(tl.b, 30);
    EXPECT_GT(br.b, 230);
    EXPECT_LT(br.r, 30);
    EXPECT_NEAR(mid.r, mid.b, 20);

    // The blurred shadow darkens below its rectangle and fades out.
    Rect shadowed = sheet.rect("shadow");
    // The shadow is shifted down by 10, so its own rectangle ends at 250: the sample at 246 lies
    // within it and the one at 280 lies 30 below.
    Pixel under = sheet.at(shadowed.center().x, shadowed.max.y + 6);
    EXPECT_LT(under.r, background.r - 30);
    EXPECT_TRUE(Sheet::near(sheet.at(shadowed.center().x, shadowed.max.y + 40), background));
    EXPECT_TRUE(Sheet::near(sheet.at(shadowed.center().x, shadowed.center().y), Color::white()));

    // The cropped checker shows its middle cells, with round corners.
    Rect picture = sheet.rect("image");
    // These points are the centres of the 60-point cells, away from their borders: cell (1, 1) is
    // sky and cell (2, 1) orange.
    EXPECT_TRUE(Sheet::near(sheet.at(picture.min.x + 30, picture.min.y + 30), sky));
    EXPECT_TRUE(Sheet::near(sheet.at(picture.max.x - 30, picture.min.y + 30), orange));
    EXPECT_TRUE(Sheet::near(sheet.at(picture.min.x + 2, picture.min.y + 2), background));

    Rect clip = sheet.rect("clip");
    Rect clipped = sheet.rect("clipped");
    EXPECT_TRUE(Sheet::near(sheet.at(clip.center().x, clip.center().y), magenta));
    EXPECT_TRUE(Sheet::near(sheet.at(clipped.min.x + 5, clipped.min.y + 5), background));

    // White at half opacity over black.
    Rect faded = sheet.rect("faded");
    Pixel grey = sheet.at(faded.center().x, faded.center().y);
    // Half of 255 over 0 is 127.5; the tolerance allows for rounding.
    EXPECT_NEAR(grey.r, 128, 8);

    // The frame filled after its content lies under the label.
    Rect slot = sheet.rect("slot");
    EXPECT_TRUE(Sheet::near(sheet.at(slot.min.x + 4, slot.center().y), cyan));
    EXPECT_GT(sheet.marked(slot.shrink(14)), 30);

    EXPECT_GT(sheet.marked(sheet.rect("heading")), 200);
    Rect wrapped = sheet.rect("wrapped");
    EXPECT_LE(wrapped.width(), 300);
    EXPECT_GE(facts.wrapped_rows, 3u);
    EXPECT_GT(sheet.marked(wrapped), 400);
    EXPECT_EQ(facts.elided_rows, 2u);
    EXPECT_TRUE(facts.elided);
    Rect field = sheet.rect("field");
    EXPECT_GT(sheet.marked(field), 100);
    // The emoji in the field is drawn in colour (its yellow face).
    int yellow_pixels = 0;
    for (float y = field.min.y; y < field.max.y; y += 1)
        for (float x = field.min.x; x < field.max.x; x += 1) {
            Pixel p = sheet.at(x, y);
            // The comparison adds 0 or 1. Neither the light background nor the dark ink counts:
            // the first has a blue of 235, the second a red of 20.
            yellow_pixels += p.r > 200 && p.g > 140 && p.b < 90;
        }
    EXPECT_GT(yellow_pixels, 40);
}

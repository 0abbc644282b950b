// A frame that paints what is on screen already is recognised, and any
// change to what would reach the screen is not mistaken for none.

#include "ui/core/paint/frame_digest.h"
#include "ui/core/widgets.h"
#include "ui/testing/harness.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui;

namespace {

// The inputs of one painting. The tests copy a Scene and change a single field, so a different
// digest can be traced to that field.
struct Scene {
    Vec2 box { 40, 40 };
    Color fill { Color::rgb(200, 40, 40) };
    std::string text { "Nothing moves here" };
    Rect clip { Rect::everything() };
    TextureId texture { 7 };
};

// Paints the scene in one harness frame and digests the output together with the target. The clip
// reaches the rectangle and the image, which go through the clipped painter, but not the label,
// which draws through ui itself. The default target matches the 400 x 300 harness of the tests.
FrameDigest digest_of(testkit::Harness& h, Scene const& s, DigestTarget target = { 400, 300, 0 })
{
    auto const& out = h.frame([&](Ui& ui) {
        Painter painter = ui.painter().with_clip_rect(s.clip);
        painter.rect_filled(Rect::from_min_size(s.box, { 60, 30 }), CornerRadii::same(6), s.fill);
        painter.image(s.texture, Rect::from_min_size({ 200, 40 }, { 32, 32 }), Rect { { 0, 0 }, { 1, 1 } }, Color::white());
        label(ui, s.text);
    });
    return digest_frame(out, target);
}

}

TEST(FrameDigest, SamePaintingGivesTheSameDigestFrameAfterFrame)
{
    testkit::Harness h({ 400, 300 });
    Scene scene;
    // The first frames bake the glyphs.
    h.frames(3, [&](Ui& ui) { label(ui, scene.text); });
    FrameDigest first = digest_of(h, scene);
    // Time passing alone must not alter the digest.
    h.advance_time(5);
    EXPECT_EQ(digest_of(h, scene), first);
    EXPECT_EQ(digest_of(h, scene), first);
}

TEST(FrameDigest, EveryChangeThatReachesTheScreenChangesTheDigest)
{
    struct Case {
        char const* what;
        // Takes the target as well, since a resize or a new texture generation leaves the scene
        // untouched.
        void (*change)(Scene&, DigestTarget&);
    } cases[] = {
        { "a shape moves by a pixel", [](Scene& s, DigestTarget&) { s.box.x += 1; } },
        { "a colour changes", [](Scene& s, DigestTarget&) { s.fill = Color::rgb(200, 40, 41); } },
        { "a text changes", [](Scene& s, DigestTarget&) { s.text = "Nothing moves herE"; } },
        { "the clip rectangle changes", [](Scene& s, DigestTarget&) { s.clip = Rect::from_min_max({ 0, 0 }, { 399, 300 }); } },
        { "another texture", [](Scene& s, DigestTarget&) { s.texture = TextureId { 8 }; } },
        { "the framebuffer is resized", [](Scene&, DigestTarget& t) { t.width += 1; } },
        { "a texture's pixels may have changed", [](Scene&, DigestTarget& t) { ++t.texture_generation; } },
    };
    testkit::Harness h({ 400, 300 });
    Scene base;
    // Both texts are drawn first, so the capital E of the changed text has its glyph baked before
    // the reference digest is taken, and baking it later cannot be what makes a digest differ.
    h.frames(3, [&](Ui& ui) { label(ui, "Nothing moves herE"); label(ui, base.text); });
    FrameDigest before = digest_of(h, base);
    for (auto const& c : cases) {
        Scene scene = base;
        DigestTarget target { 400, 300, 0 };
        c.change(scene, target);
        EXPECT_NE(digest_of(h, scene, target), before) << c.what;
        // And back: the digest is the one of the painting alone.
        EXPECT_EQ(digest_of(h, base), before) << c.what;
    }
}

TEST(PresentGate, PresentsOnlyWhatChangesTheScreenAndAllAfterTheScreenWasLost)
{
    FrameDigest a { 1, 100 };
    FrameDigest b { 2, 100 };
    PresentGate gate;
    EXPECT_TRUE(gate.changes_screen(a)) << "nothing is on screen at first";
    // changes_screen() only asks; presented() records. Asking about b below therefore leaves a as
    // what is on screen, and a digest with the same hash but 101 instead of 100 still counts as a
    // change.
    gate.presented(a);
    EXPECT_FALSE(gate.changes_screen(a));
    EXPECT_TRUE(gate.changes_screen(b));
    EXPECT_TRUE(gate.changes_screen(FrameDigest { 1, 101 })) << "the same hash over other data";
    gate.invalidate();
    EXPECT_TRUE(gate.changes_screen(a)) << "an exposed window is painted again";
}

// A layer whose shapes did not change keeps its draw list, and whatever a
// list was drawn from (its shapes, the glyph atlas) redraws it when it
// changes; meshes kept between frames follow every value they came from.

#include "ui/core/paint/frame_digest.h"
#include "ui/core/paint/meshes.h"
#include "ui/core/text/font_atlas.h"
#include "ui/core/widgets.h"
#include "ui/testing/harness.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui;

namespace {

// One scene in two layers: the label goes to the root Ui's own layer, the box and its text to a
// foreground layer. The tests copy the struct and change one field, so a copy differs from its
// base in one layer's shapes.
struct TwoLayers {
    std::string below { "Below the popup" };
    std::string above { "In the popup" };
    Color fill { Color::rgb(40, 40, 200) };

    void draw(Ui& ui) const
    {
        label(ui, below);
        // The layer id is built from the same name in each frame. That is how the new shapes are
        // matched with the list kept for this layer; a changing id would look like a new layer
        // each time.
        Painter top = ui.painter().with_layer({ Order::Foreground, Id::make("kept-top") });
        top.rect_filled(Rect::from_min_size({ 100, 100 }, { 200, 80 }), 8, fill);
        top.text({ 110, 110 }, Align2::LeftTop, above, TextFormat::simple(14, 400, Color::white()));
    }
};

// Frames until nothing more is baked, then the layers one more frame redraws.
uint64_t redrawn_by_next_frame(testkit::Harness& h, TwoLayers const& scene)
{
    // Settling first keeps late glyph bakes out of the count. The counter runs on for the whole
    // life of the context, so only the difference around one frame means something.
    h.settle([&](Ui& ui) { scene.draw(ui); });
    uint64_t before = h.ctx().tessellated_layers();
    h.frame([&](Ui& ui) { scene.draw(ui); });
    return h.ctx().tessellated_layers() - before;
}

}

TEST(KeptLayers, OnlyTheLayersWhoseShapesChangedAreDrawnAgain)
{
    // Each case edits a copy of the base scene. "pupop" uses the same letters as "popup", so the
    // text changes without a new glyph; a new one could rebuild the atlas and redraw the upper
    // layer too, giving 2 instead of 1.
    struct Case {
        char const* what;
        void (*change)(TwoLayers&);
        uint64_t redrawn;
    } cases[] = {
        { "nothing", [](TwoLayers&) {}, 0 },
        { "a colour in the upper layer", [](TwoLayers& s) { s.fill = Color::rgb(40, 40, 201); }, 1 },
        { "a text in the lower layer, same glyphs", [](TwoLayers& s) { s.below = "Below the pupop"; }, 1 },
    };
    testkit::Harness h({ 400, 300 });
    TwoLayers base;
    h.settle([&](Ui& ui) { base.draw(ui); });
    for (auto const& c : cases) {
        TwoLayers scene = base;
        c.change(scene);
        uint64_t before = h.ctx().tessellated_layers();
        auto const& out = h.frame([&](Ui& ui) { scene.draw(ui); });
        EXPECT_EQ(h.ctx().tessellated_layers() - before, c.redrawn) << c.what;
        // A kept layer is still handed out: even when nothing is drawn again the output holds both
        // lists, each with a digest.
        EXPECT_EQ(out.draw_lists.size(), 2u) << c.what;
        EXPECT_EQ(out.draw_list_digests.size(), out.draw_lists.size()) << c.what;
        // Going back to the base makes the next case differ from the previous frame by its own
        // change alone.
        h.settle([&](Ui& ui) { base.draw(ui); });
    }
}

TEST(KeptLayers, AnAtlasRebuildRedrawsEveryLayerAndTheScreenShowsTheNewGlyphs)
{
    testkit::Harness h({ 400, 300 });
    TwoLayers scene;
    // Zero is the starting condition: if an idle frame still redrew layers, the counts below would
    // prove nothing.
    ASSERT_EQ(redrawn_by_next_frame(h, scene), 0u);
    FrameDigest before = digest_frame(h.last_output(), { 400, 300, 0 });
    uint32_t generation = h.ctx().fonts().generation();

    // A glyph never painted before makes the atlas bake again, which moves
    // the others: the lower layer, unchanged itself, must follow.
    TwoLayers grown = scene;
    grown.above = "In the popup \u0416";
    uint64_t counted = h.ctx().tessellated_layers();
    h.settle([&](Ui& ui) { grown.draw(ui); });
    // Without a new generation the extra letter would not have rebuilt the atlas, and the rest of
    // the test would be pointless, hence the ASSERT.
    ASSERT_NE(h.ctx().fonts().generation(), generation);
    // At least 2, not exactly 2: both layers must be drawn again, and settling may take several
    // frames that redraw them.
    EXPECT_GE(h.ctx().tessellated_layers() - counted, 2u);
    EXPECT_EQ(redrawn_by_next_frame(h, grown), 0u);

    // Back to the first text under the new atlas: not the old screen.
    h.settle([&](Ui& ui) { scene.draw(ui); });
    // The shapes are the same as for the first digest, so a difference can only come from what the
    // atlas gave them. An equal digest would mean lists drawn from the old atlas had come back.
    EXPECT_NE(digest_frame(h.last_output(), { 400, 300, 0 }), before);
}

TEST(KeptMeshes, EachValueAMeshCameFromMakesAnotherMesh)
{
    Rect const rect = Rect::from_min_size({ 10, 10 }, { 120, 40 });
    Color const from = Color::rgb(255, 0, 0);
    Color const to = Color::rgb(0, 0, 255);
    // Each row differs from the base call in one argument, so a row that fails names the value
    // that was left out when the kept mesh was looked up.
    struct Case {
        char const* what;
        Rect rect;
        CornerRadii radii;
        Color from;
        Color to;
    } cases[] = {
        { "moved by a pixel", rect.translate({ 0, 1 }), CornerRadii::same(6), from, to },
        { "other corners", rect, CornerRadii { 6, 6, 0, 6 }, from, to },
        { "another start colour", rect, CornerRadii::same(6), Color::rgb(254, 0, 0), to },
        { "another end colour", rect, CornerRadii::same(6), from, Color::rgb(0, 1, 255) },
    };
    testkit::Harness h;
    h.frame([&](Ui& ui) {
        Mesh const& base = diagonal_gradient(ui.ctx(), rect, CornerRadii::same(6), from, to);
        // base refers to the kept mesh and first is a copy of its contents. Both are needed: the
        // address shows that a mesh was reused, the copy shows later that it was not altered.
        Mesh const first = base;
        EXPECT_EQ(&diagonal_gradient(ui.ctx(), rect, CornerRadii::same(6), from, to), &base) << "kept, not built again";
        for (auto const& c : cases) {
            Mesh const& other = diagonal_gradient(ui.ctx(), c.rect, c.radii, c.from, c.to);
            EXPECT_NE(other.vertices, first.vertices) << c.what;
        }
        // Reading base here also relies on the reference staying valid while four more meshes are
        // added.
        EXPECT_EQ(base.vertices, first.vertices) << "another mesh leaves the first one as it was";

        Rect avatar = Rect::from_min_size({ 0, 0 }, { 40, 40 });
        // The same rules for pictures: the texture, the picture's proportions (300 x 600 against
        // 600 x 300) and the colour must each reach the mesh. The texture is compared by itself
        // because it is a field beside the vertices.
        Mesh const picture = round_image(ui.ctx(), avatar, TextureId { 7 }, 300, 600);
        EXPECT_EQ(round_image(ui.ctx(), avatar, TextureId { 8 }, 300, 600).texture, TextureId { 8 });
        EXPECT_NE(round_image(ui.ctx(), avatar, TextureId { 7 }, 600, 300).vertices, picture.vertices);
        EXPECT_NE(round_image(ui.ctx(), avatar, TextureId { 7 }, 300, 600, Color::rgb(9, 9, 9)).vertices, picture.vertices);
    });
}

TEST(KeptMeshes, AMeshNoFrameAsksForIsForgottenSoAMovingOneHoldsNoMore)
{
    testkit::Harness h;
    // A gradient button scrolled a pixel a frame for two seconds.
    for (int y = 0; y < 120; ++y) {
        h.frame([&](Ui& ui) {
            Rect r = Rect::from_min_size({ 10, static_cast<float>(y) }, { 120, 40 });
            diagonal_gradient(ui.ctx(), r, CornerRadii::same(6), Color::rgb(255, 0, 0), Color::rgb(0, 0, 255));
        });
    }
    // At most the meshes of the last two frames may remain; without forgetting there would be 120.
    EXPECT_LE(h.ctx().meshes().size(), 2u);
    // Frames that ask for no mesh must also drop the last ones, so forgetting cannot depend on a
    // new mesh being built.
    h.frames(2, [](Ui&) {});
    EXPECT_EQ(h.ctx().meshes().size(), 0u);
}

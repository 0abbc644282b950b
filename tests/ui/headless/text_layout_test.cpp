#include "ui/core/text/galley.h"
#include "ui/core/text/font_faces.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(TextLayout, SingleLineWidthIsSumOfAdvances)
{
    auto& faces = FaceLibrary::instance();
    TextFormat f = TextFormat::simple(15, 400, Color::white());
    auto g = layout(LayoutJob::simple("Hi", f));
    float expected = (faces.advance_em(FaceId::InterRegular, 'H') + faces.advance_em(FaceId::InterRegular, 'i')) * 15;
    EXPECT_NEAR(g->size().x, expected, 1e-4);
    EXPECT_EQ(g->rows().size(), 1u);
}

// The theme cards: the grid's columns and sizes, the selected card and what
// a click applies and saves.

#include "views/root/theme_picker.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

// The grid must stay usable at any width, so the cases sit on both sides of the column switch (430
// and 429) and at both limits of the swatch height.
TEST(ThemeGrid, FiveColumnsFromFourHundredTwentyAndTheSwatchKeepsItsBounds)
{
    struct Case {
        float available;
        int columns;
        int rows;
        float card_width;
        float swatch;
    };
    // The widths fit 10 taken off the available width, gaps of 10 between columns and a result
    // rounded down: 430 gives (420 - 40) / 5 = 76, and 200 gives (190 - 20) / 3 = 56.67, so 56.
    // The swatch fits 0.62 of the card width held to 46..74: 76 gives 47.12, 56 would give 34.72
    // and 133 would give 82.46.
    std::vector<Case> const cases = {
        { 430, 5, 1, 76, 47.12f },
        { 429, 3, 2, 133, 74 },
        { 200, 3, 2, 56, 46 },
        { 1000, 5, 1, 190, 74 },
    };
    for (auto const& c : cases) {
        auto grid = ui::theme_grid(c.available);
        EXPECT_EQ(grid.columns, c.columns) << c.available;
        EXPECT_EQ(grid.rows, c.rows) << c.available;
        EXPECT_FLOAT_EQ(grid.card_width, c.card_width) << c.available;
        EXPECT_NEAR(grid.swatch_height, c.swatch, 1e-3) << c.available;
        EXPECT_FLOAT_EQ(grid.card_height, grid.swatch_height + 65);
        // Gaps lie between rows and not around them, so one row adds nothing and two rows add 10.
        EXPECT_FLOAT_EQ(grid.height, c.rows * grid.card_height + (c.rows - 1) * 10);
    }
    auto three = ui::theme_grid(429);
    // Card indices start at 0 and run along the row: with three columns, index 3 is column 0 of
    // the second row and index 4 is column 1.
    EXPECT_EQ(three.card_offset(3), (ui::Vec2 { 0, three.card_height + 10 })) << "the fourth card starts row two";
    EXPECT_EQ(three.card_offset(4), (ui::Vec2 { three.card_width + 10, three.card_height + 10 }));
}

TEST(ThemePicker, AClickAppliesSavesAndSendsTheChoice)
{
    ViewFixture f;
    signed_in(f.app());
    f.app().theme = "system";
    f.show([](app::App& app, ui::Ui& ui) { ui::theme_picker(app, ui); });
    f.frame();
    EXPECT_TRUE(f.shows("Follows your device"));
    ASSERT_TRUE(f.click("Paper"));
    EXPECT_EQ(f.app().theme, "paper");
    // One click must reach the live theme, the config in memory and the config written to disk, or
    // the choice would be lost at the next start.
    EXPECT_EQ(f.app().config.theme, "paper");
    ASSERT_FALSE(f.desktop().saved_configs.empty());
    EXPECT_EQ(f.desktop().saved_configs.back().theme, "paper");
    auto sent = f.net().requests<net::rest::SaveTheme>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].theme, "paper");

    // The selected card again applies and saves it again.
    ASSERT_TRUE(f.click("Paper"));
    EXPECT_EQ(f.net().requests<net::rest::SaveTheme>().size(), 2u);
}

TEST(ThemePicker, SignedOutTheChoiceIsOnlyKeptHere)
{
    ViewFixture f;
    signed_out(f.app());
    f.show([](app::App& app, ui::Ui& ui) { ui::theme_picker(app, ui); });
    ASSERT_TRUE(f.click("Graphite"));
    EXPECT_EQ(f.app().theme, "graphite");
    // Without an account there is nobody to tell, but the theme still changes on this device.
    EXPECT_TRUE(f.net().requests<net::rest::SaveTheme>().empty());
}

}
}

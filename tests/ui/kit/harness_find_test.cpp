#include "ui/core/modal.h"
#include "ui/core/scroll_area.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/push_buttons.h"
#include "ui/kit/text_field.h"
#include "ui/testing/harness.h"

#include "palette_fixture.h"

#include <gtest/gtest.h>

using namespace ui;
using namespace ui::kit;

namespace {

// A small form as a view would draw it: buttons with automatic ids, an
// icon button named only by its tooltip and a field with a test id.
struct Form {
    std::string text;
    std::string search;
    int sent { 0 };
    int cleared { 0 };
    int attached { 0 };
    bool send_enabled { true };
    bool enter_pressed { false };

    void draw(Ui& ui)
    {
        auto field = text_field(ui, ui.make_id("field"), text, "Write a message", {}).test_id("composer-field");
        enter_pressed = enter_pressed || (field.lost_focus && ui.input().key_pressed(Key::Enter));
        if (primary_button(ui, no_icon, "Send", 40, Width::Fitted, 0, send_enabled ? Enabled::Yes : Enabled::No).clicked)
            ++sent;
        if (secondary_button(ui, no_icon, "Clear", 36, Width::Fitted, 0, Color::white()).clicked)
            ++cleared;
        if (icons::icon_button(ui, Icon::Paperclip, icons::Tone::Normal, "Attach a file").clicked)
            ++attached;
        // An id made from a name alone is found by that name as well.
        text_field(ui, Id::make("search-field"), search, "Search", {});
    }
};

}

using HarnessFind = PaletteTest;

TEST_F(HarnessFind, ClicksReachWidgetsByLabelTooltipAndTestId)
{
    testkit::Harness h;
    Form form;
    h.show([&](Ui& ui) { form.draw(ui); });

    ASSERT_TRUE(h.click("Send"));
    ASSERT_TRUE(h.click("Clear"));
    ASSERT_TRUE(h.click("Attach a file"));
    EXPECT_EQ(form.sent, 1);
    EXPECT_EQ(form.cleared, 1);
    EXPECT_EQ(form.attached, 1);

    // The field is found by its test id, and by its hint while empty.
    EXPECT_TRUE(h.shows("Write a message"));
    ASSERT_TRUE(h.click_id("composer-field"));
    h.type("hello");
    EXPECT_EQ(form.text, "hello");
    EXPECT_FALSE(h.shows("Write a message"));
    EXPECT_TRUE(h.shows("hello"));
    h.press_key(Key::Enter);
    EXPECT_TRUE(form.enter_pressed);

    ASSERT_TRUE(h.click_id("search-field"));
    h.type("ann");
    EXPECT_EQ(form.search, "ann");
    EXPECT_EQ(form.text, "hello");

    EXPECT_FALSE(h.click("Nothing of that name"));
    EXPECT_FALSE(h.click_id("no-such-id"));
    EXPECT_EQ(form.sent, 1);
}

TEST_F(HarnessFind, ADisabledButtonIsFoundButIgnoresTheClick)
{
    testkit::Harness h;
    Form form;
    form.send_enabled = false;
    h.show([&](Ui& ui) { form.draw(ui); });
    h.frame();
    EXPECT_TRUE(h.shows("Send"));
    EXPECT_FALSE(h.clickable("Send"));
    EXPECT_TRUE(h.clickable("Clear"));
    ASSERT_TRUE(h.click("Send"));
    EXPECT_EQ(form.sent, 0);

    form.send_enabled = true;
    h.frame();
    EXPECT_TRUE(h.clickable("Send"));
    auto field = h.widget_of_test_id("composer-field");
    ASSERT_TRUE(field);
    EXPECT_EQ(h.widget_of("Write a message")->id, field->id);
}

TEST_F(HarnessFind, TheTopmostOfTwoEqualLabelsTakesTheClick)
{
    // "Delete" on the page and again in a modal above it: the click goes to
    // the modal's, as it would for a user.
    testkit::Harness h;
    int page = 0, dialog = 0;
    h.show([&](Ui& ui) {
        if (secondary_button(ui, no_icon, "Delete", 36, Width::Fitted, 0, Color::white()).clicked)
            ++page;
        Modal(Id::make("confirm")).content_width(200).show(ui.ctx(), [&](Ui& inner) {
            if (danger_button(inner, "Delete", 36, Width::Fitted, 0).clicked)
                ++dialog;
        });
    });
    h.frames(2);
    EXPECT_EQ(h.count_shown("Delete"), 2);
    ASSERT_TRUE(h.click("Delete"));
    EXPECT_EQ(dialog, 1);
    EXPECT_EQ(page, 0);
}

TEST_F(HarnessFind, OnlyTheVisiblePartOfAScrolledListShows)
{
    testkit::Harness h({ 400, 300 });
    std::optional<int> clicked;
    h.show([&](Ui& ui) {
        ScrollArea::vertical().id_salt("list").max_height(200).show(ui, [&](Ui& inner) {
            for (int i = 0; i < 40; ++i) {
                if (secondary_button(inner, no_icon, "Row " + std::to_string(i), 36, Width::Fitted, 0, Color::white()).clicked)
                    clicked = i;
            }
        });
    });
    h.frame();
    EXPECT_TRUE(h.shows("Row 0"));
    EXPECT_TRUE(h.shows_containing("ow 1"));
    EXPECT_FALSE(h.shows("Row 30"));
    EXPECT_FALSE(h.click("Row 30"));
    EXPECT_FALSE(clicked);

    // A row cut by the bottom edge is clicked in its visible part.
    auto cut = h.rect_of("Row 4");
    ASSERT_TRUE(cut);
    EXPECT_LE(cut->max.y, 200);
    ASSERT_TRUE(h.click("Row 4"));
    EXPECT_EQ(clicked, 4);
}

/*
 * Drives modals and popups with simulated clicks and keys to check who gets the input and who
 * closes. A small host redraws its dialogs from flags in each frame and clears a flag when the
 * dialog asks to close, so tests open a dialog by setting a flag and read the same flag to see
 * whether it closed. After opening something the tests run extra frames before they send input,
 * because a popup's first frame only measures it and widgets are found by where earlier frames put
 * them.
 */
#include "ui/core/modal.h"
#include "ui/core/popup.h"
#include "ui/testing/harness.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Dialogs shown while their flag is set, closed by the usual rules, drawn
// in a fixed order like a dialog host does it.
struct Host {
    testkit::Harness h;
    bool media_open { false };
    bool confirm_open { false };
    // Counts clicks on a button on the page itself; it must not move while a modal covers the
    // page.
    int below_clicks { 0 };
    int confirm_button_clicks { 0 };
    bool menu_in_confirm { false };

    // The callback holds a pointer to the host and reads the flags when it runs, so a flag set
    // between two frames takes effect in the next one. The host has to outlive the callback.
    testkit::Harness::Draw draw()
    {
        return [this](Ui& root) {
            // clicked is a bool and adds 0 or 1 in each frame.
            below_clicks += root.interact(Rect::from_min_size({ 10, 10 }, { 100, 30 }), Id::make("below"), Sense::click_only()).clicked;
            auto& ctx = root.ctx();
            if (media_open) {
                // The viewer is drawn before the confirmation, whichever was opened first; one
                // test relies on the two orders being different.
                auto r = Modal(Id::make("media")).backdrop(Color::black_alpha(220)).show(ctx, [](Ui& ui) { ui.allocate_exact_size({ 300, 200 }, Sense::hover()); });
                if (r.should_close())
                    media_open = false;
            }
            if (confirm_open) {
                auto r = Modal(Id::make("confirm")).content_width(420).show(ctx, [this](Ui& ui) {
                    // interact() only claims an area and does not move the cursor. The 420 x 60
                    // block allocated next covers the same place and pushes the cancel button
                    // below it.
                    auto button = ui.interact(Rect::from_min_size(ui.cursor(), { 80, 30 }), Id::make("danger"), Sense::click_only());
                    ui.allocate_exact_size({ 420, 60 }, Sense::hover());
                    confirm_button_clicks += button.clicked;
                    // This button gets no id of its own, so a test has to find it by its width of
                    // 60.
                    auto cancel = ui.allocate_response({ 60, 30 }, Sense::click_only());
                    // The content does not touch the flag: it asks its modal to close, and the
                    // host sees that through should_close() after show() returns.
                    if (cancel.clicked)
                        ui.close_enclosing_modal();
                    // The menu is opened again in each frame while the flag is set. A test that
                    // wants it to close must clear the flag first.
                    if (menu_in_confirm) {
                        Id menu = Id::make("menu");
                        ui.ctx().open_popup(menu);
                        Popup(menu, button.rect).show(ui.ctx(), [](Ui& m) { m.allocate_exact_size({ 100, 40 }, Sense::hover()); });
                    }
                });
                if (r.should_close())
                    confirm_open = false;
            }
        };
    }
    void frame() { h.frame(draw()); }
    void frames(int n) { h.frames(n, draw()); }
    void escape()
    {
        h.key(Key::Escape);
        frame();
    }
};

}

TEST(Modal, EscapeClosesOnlyTheTopmostModal)
{
    Host host;
    host.media_open = true;
    host.frame();
    host.frame();
    host.confirm_open = true;
    host.frame();
    host.frame();
    // The stack lists the modals in the order they were opened, the topmost last.
    EXPECT_EQ(host.h.ctx().modal_stack(), (std::vector<Id> { Id::make("media"), Id::make("confirm") }));
    host.escape();
    EXPECT_FALSE(host.confirm_open);
    EXPECT_TRUE(host.media_open) << "one press closes one modal";
    host.escape();
    EXPECT_FALSE(host.media_open);
}

TEST(Modal, StackKeepsOpeningOrderNotDrawingOrder)
{
    // The confirmation is drawn after the media viewer but opened before
    // it: the viewer, opened later, lies on top and takes Escape.
    Host host;
    // The opposite order to the previous test, with the same drawing code. If the stack followed
    // the drawing, the confirmation would be on top and Escape would close it.
    host.confirm_open = true;
    host.frame();
    host.media_open = true;
    host.frame();
    host.frame();
    EXPECT_EQ(host.h.ctx().modal_stack().back(), Id::make("media"));
    host.escape();
    EXPECT_FALSE(host.media_open);
    EXPECT_TRUE(host.confirm_open);
}

TEST(Modal, BackdropClickClosesButAClickInsideTheFrameDoesNot)
{
    Host host;
    host.confirm_open = true;
    host.frame();
    host.frame();
    auto frame = host.h.rect_of(Id::make("confirm").with("frame"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 420) << "the content width without margins";
    // The frame lies above the backdrop, so a click in its middle is no backdrop click.
    host.h.click_at(frame->center(), host.draw());
    EXPECT_TRUE(host.confirm_open);
    // This point is left of the centred frame and below it, on the bare backdrop.
    host.h.click_at({ 5, 700 }, host.draw());
    EXPECT_FALSE(host.confirm_open);
}

TEST(Modal, NothingBeneathTheBackdropTakesThePointer)
{
    Host host;
    host.frame();
    // The first click shows that the button does work; otherwise the unchanged count further down
    // would prove nothing.
    host.h.click(Id::make("below"), host.draw());
    EXPECT_EQ(host.below_clicks, 1);
    host.media_open = true;
    host.frame();
    host.frame();
    host.media_open = true;
    // (50, 20) lies within the button's area of 10 to 110 by 10 to 40, so only the modal keeps the
    // click from it.
    host.h.click_at({ 50, 20 }, host.draw());
    EXPECT_EQ(host.below_clicks, 1);
    EXPECT_FALSE(host.media_open) << "the click landed on the backdrop";
}

TEST(Modal, ContentWidgetsAboveTheFrameTakeClicks)
{
    Host host;
    host.confirm_open = true;
    host.frame();
    host.frame();
    ASSERT_TRUE(host.h.click(Id::make("danger"), host.draw()));
    EXPECT_EQ(host.confirm_button_clicks, 1);
    // A click on a widget in the content must not count as one on the backdrop.
    EXPECT_TRUE(host.confirm_open);
}

TEST(Modal, ContentCanAskToCloseItsModal)
{
    Host host;
    host.confirm_open = true;
    host.frames(3);
    // The cancel button is the second widget allocated in the content.
    Rect cancel;
    for (auto const& w : host.h.ctx().previous_widgets()) {
        // The layer's order limits the search to modals, and the width tells this button from the
        // 80 wide one and the 420 wide block.
        if (w.sense.click && w.layer.order == Order::Modal && w.rect.width() == 60)
            cancel = w.rect;
    }
    // If nothing matched, the rectangle is still the default one and the click would land
    // anywhere, so the test stops here.
    ASSERT_GT(cancel.width(), 0);
    host.h.click_at(cancel.center(), host.draw());
    EXPECT_FALSE(host.confirm_open);
}

TEST(Modal, EscapeGoesToAnOpenPopupFirst)
{
    Host host;
    host.confirm_open = true;
    host.menu_in_confirm = true;
    host.frames(3);
    EXPECT_TRUE(host.h.ctx().is_popup_open(Id::make("menu")));
    // Cleared before the key is sent, or the next frame would open the menu again and hide that it
    // had closed.
    host.menu_in_confirm = false;
    host.escape();
    EXPECT_TRUE(host.confirm_open) << "the menu took the press";
    EXPECT_FALSE(host.h.ctx().is_popup_open(Id::make("menu")));
    // With the menu gone, the second press reaches the modal.
    host.escape();
    EXPECT_FALSE(host.confirm_open);
}

TEST(Popup, ItsButtonTogglesItAndOtherPressesOrEscapeCloseIt)
{
    testkit::Harness h;
    Id menu = Id::make("options-menu");
    bool item_clicked = false;
    auto draw = [&](Ui& ui) {
        auto button = ui.interact(Rect::from_min_size({ 500, 10 }, { 28, 28 }), Id::make("options"), Sense::click_only());
        // Toggled before the popup is shown, so a click takes effect in the same frame.
        if (button.clicked)
            ui.ctx().toggle_popup(menu);
        Popup(menu, button.rect, { 6, true, 220 }).show(ui.ctx(), [&](Ui& m) {
            auto item = m.interact(Rect::from_min_size(m.cursor(), { 204, 36 }), Id::make("item"), Sense::click_only());
            m.allocate_exact_size({ 204, 36 }, Sense::hover());
            if (item.clicked) {
                item_clicked = true;
                m.close_menu();
            }
        });
    };
    h.frame(draw);
    h.click(Id::make("options"), draw);
    EXPECT_TRUE(h.ctx().is_popup_open(menu));
    EXPECT_LE(h.last_output().repaint_after, 0) << "the first frame only measures the popup";
    h.frame(draw);
    auto area = h.rect_of(menu);
    // The button covers 500 to 528 by 10 to 38. The popup's right edge is therefore at 528 and its
    // top at 38 + 6 = 44.
    ASSERT_TRUE(area);
    EXPECT_EQ(area->max.x, 528) << "right edges line up";
    EXPECT_EQ(area->min.y, 44) << "6 below the button";
    EXPECT_EQ(area->width(), 220);
    // The button lies outside the popup, so this press could also count as one elsewhere. If it
    // closed the popup and the click then toggled it, the menu would be open again.
    h.click(Id::make("options"), draw);
    EXPECT_FALSE(h.ctx().is_popup_open(menu)) << "the button closes it again";

    h.click(Id::make("options"), draw);
    h.click_at({ 100, 400 }, draw);
    EXPECT_FALSE(h.ctx().is_popup_open(menu)) << "a press elsewhere closes it";

    h.click(Id::make("options"), draw);
    h.key(Key::Escape);
    h.frame(draw);
    EXPECT_FALSE(h.ctx().is_popup_open(menu));

    h.click(Id::make("options"), draw);
    // One more frame after the measuring one, so the row is where the click will look for it.
    h.frame(draw);
    ASSERT_TRUE(h.click(Id::make("item"), draw));
    EXPECT_TRUE(item_clicked);
    EXPECT_FALSE(h.ctx().is_popup_open(menu)) << "a menu row closes its menu";
}

// Tab, Enter, Space and typing reach only the topmost modal: the widget
// beneath that held the focus loses it, and Tab goes round the modal's
// own widgets.
TEST(Modal, TheKeyboardReachesOnlyTheTopmostModal)
{
    Host host;
    host.frame();
    host.h.key(Key::Tab);
    host.frame();
    // Shows that the page's button can take the focus, so losing it below means something.
    ASSERT_EQ(host.h.ctx().focused_id(), Id::make("below"));
    host.confirm_open = true;
    host.frames(3);
    EXPECT_TRUE(host.h.ctx().focused_id().is_null()) << "the focus beneath is dropped";
    // Space clicks the focused widget; if the focus had stayed on the page, the count would rise.
    host.h.key(Key::Space);
    host.frame();
    EXPECT_EQ(host.below_clicks, 0);

    std::vector<Id> reached;
    // Six presses are three rounds over the modal's two widgets, enough to show that the focus
    // does not slip out at either end.
    for (int i = 0; i < 6; ++i) {
        host.h.key(Key::Tab);
        host.frame();
        reached.push_back(host.h.ctx().focused_id());
        ASSERT_NE(reached.back(), Id::make("below")) << "Tab " << i + 1;
    }
    EXPECT_EQ(reached[0], Id::make("danger"));
    EXPECT_EQ(reached[2], reached[0]) << "two widgets, round and round";
    // The sixth Tab ended on the cancel button. The seventh goes on to "danger", so that Space
    // counts a click there instead of closing the modal.
    host.h.key(Key::Tab);
    host.frame();
    host.h.key(Key::Space);
    host.frame();
    EXPECT_EQ(host.confirm_button_clicks, 1);
    EXPECT_EQ(host.below_clicks, 0);

    // Once the modal is gone Tab reaches the page again.
    host.confirm_open = false;
    host.frames(2);
    host.h.key(Key::Tab);
    host.frame();
    EXPECT_EQ(host.h.ctx().focused_id(), Id::make("below"));
}

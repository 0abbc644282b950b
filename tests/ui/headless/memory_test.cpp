/*
 * Checks the state that outlives a single call: ids, the store keyed by them, animations, and the
 * small context helpers that read or consume input. The store is tested on its own, the rest
 * through headless frames where events are queued first and the helpers run inside the next frame.
 * For many helpers the point is what they leave behind, so the tests call them twice or look
 * through the remaining events. The order of calls within a frame therefore matters.
 */
#include "ui/core/ctx_helpers.h"
#include "ui/core/memory.h"
#include "ui/testing/harness.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(Ids, AreStableAndKeepPartsApart)
{
    EXPECT_EQ(Id::make("react", 2), Id::make("react", 2));
    EXPECT_NE(Id::make("react", 2), Id::make("react", 3));
    // Both pairs join to "abc"; an id made from the joined text alone would confuse them.
    EXPECT_NE(Id::make("ab", "c"), Id::make("a", "bc"));
    // The kind of a part counts too: the text "7" and the number 7 give different ids.
    EXPECT_NE(Id::make("7"), Id::make(7));
    Id parent = Id::make("segments");
    // with() mixes the parent in, so equal rows in two different lists do not share state.
    EXPECT_NE(parent.with("segment", 0, "Rooms"), Id::make("segment", 0, "Rooms"));
    EXPECT_EQ(parent.with("segment", 0, "Rooms"), Id::make("segments").with("segment", 0, "Rooms"));
    EXPECT_FALSE(Id::make("").is_null());
}

TEST(Memory, ValuesAreKeyedByIdAndType)
{
    Memory m;
    Id id = Id::make("room-password-opened");
    m.insert_temp(id, true);
    EXPECT_EQ(m.get_temp<bool>(id), true);
    EXPECT_EQ(m.get_temp<uint32_t>(id), std::nullopt) << "a bool does not read as an integer";
    // The type is written out because it is part of the key: a plain 7 is an int, and would not be
    // the uint32_t read back below.
    m.insert_temp(id, uint32_t { 7 });
    EXPECT_EQ(m.get_temp<uint32_t>(id), 7u);
    EXPECT_EQ(m.get_temp<bool>(id), true) << "one value per type";
    m.insert_temp(id, uint32_t { 8 });
    EXPECT_EQ(m.get_temp<uint32_t>(id), 8u);
    EXPECT_EQ(m.remove<uint32_t>(id), 8u);
    EXPECT_EQ(m.get_temp<uint32_t>(id), std::nullopt);
    // Only the bool is left: removing one type leaves the other value under the same id alone.
    EXPECT_EQ(m.size(), 1u);
}

TEST(Animation, BoolAnimationsMoveLinearlyOverTheirDuration)
{
    testkit::Harness h;
    Id id = Id::make("msg-toolbar", "m1");
    // -1 lies outside the animation's range of 0 to 1, so a callback that never ran cannot pass
    // for a result.
    float value = -1;
    bool target = false;
    auto draw = [&](Ui& ui) { value = ui.ctx().animate_bool(id, target, 0.12f); };
    h.frame(draw);
    EXPECT_EQ(value, 0) << "the first call takes the target at once";
    target = true;
    h.frame(draw);
    // One frame is 1/60 s, so the value moves by 0.0167 / 0.12, about 0.139.
    EXPECT_NEAR(value, (1.0f / 60) / 0.12f, 1e-4);
    EXPECT_LE(h.last_output().repaint_after, 0) << "a moving animation asks for frames";
    // At that rate 1 is passed in the eighth moving frame. Eleven would reach 1.53, so an exact 1
    // shows that the value is held at its target.
    h.frames(10, draw);
    EXPECT_EQ(value, 1);
    h.frame(draw);
    EXPECT_TRUE(std::isinf(h.last_output().repaint_after)) << "a finished one does not";
    // A long pause does not make it jump past the end.
    target = false;
    h.advance_time(5);
    h.frame(draw);
    // The 5 s pause counts as a step of only 0.1 s: 1 - 0.1 / 0.12 is about 0.167. An animation
    // this long therefore still shows part of its way after a pause.
    EXPECT_NEAR(value, 1 - 0.1f / 0.12f, 1e-4);
}

TEST(CtxHelpers, TypedFrameMemory)
{
    testkit::Harness h;
    h.frame([](Ui& ui) {
        auto& ctx = ui.ctx();
        Id card = Id::make("profile-card-size");
        // The height is stored, not the rectangle: 42.5 - 10 = 32.5.
        ctx::temp_set_height(ctx, card, Rect::from_min_max({ 0, 10 }, { 5, 42.5f }));
        EXPECT_EQ(ctx::temp_get_f32(ctx, card), 32.5f);
        Id up = Id::make("msg-toolbar-up", "m1");
        ctx::temp_set_bool(ctx, up, true);
        // Written as a bool, so reading it as an integer finds nothing; the helpers keep the
        // store's rule of one value per type.
        EXPECT_EQ(ctx::temp_get_u32(ctx, up), std::nullopt);
        EXPECT_EQ(ctx::temp_get_bool(ctx, up), true);
        // This pair takes no id, so all its callers share one value.
        ctx::temp_set_f64(ctx, 12.5);
        EXPECT_EQ(ctx::temp_get_f64(ctx), 12.5);
        ctx::set_room_password_opened(ctx, 9);
        EXPECT_EQ(ctx::take_room_password_opened(ctx), 9u);
        // Taking empties the slot, so the room number is acted on once. The probes below are
        // appended instead, and reading them gives both.
        EXPECT_EQ(ctx::take_room_password_opened(ctx), std::nullopt);
        ctx::push_admin_probe(ctx, { 1 });
        ctx::push_admin_probe(ctx, { 2 });
        EXPECT_EQ(ctx::admin_probes(ctx).size(), 2u);
    });
}

TEST(CtxHelpers, KeyHelpersConsumeWhatTheySay)
{
    using K = event::KeyEvent;
    // The key events below list key, pressed, repeat and modifiers, in that order.
    Modifiers none, shift = Modifiers::shift_only(), ctrl = Modifiers::ctrl_only();
    struct Case {
        char const* name;
        std::vector<Event> events;
        // enter_escape's flags, then the Enter presses left in the input.
        bool enter;
        bool escape;
        int enters_left;
        // enter_pressed_2 before consuming.
        bool enter_without_shift;
    } cases[] = {
        { "two Enter presses", { K { Key::Enter, true, false, none }, K { Key::Enter, true, false, none } }, true, false, 0, true },
        { "Ctrl+Enter stays", { K { Key::Enter, true, false, ctrl } }, false, false, 1, true },
        { "Shift+Enter is removed but not an Enter without Shift", { K { Key::Enter, true, false, shift } }, true, false, 0, false },
        { "a repeat counts", { K { Key::Enter, true, true, none } }, true, false, 0, true },
        { "a release is no press", { K { Key::Enter, false, false, none } }, false, false, 1, false },
        { "Escape", { K { Key::Escape, true, false, shift } }, false, true, 0, false },
    };
    for (auto const& c : cases) {
        // A new harness for each case, so an event left unconsumed cannot reach the next one.
        testkit::Harness h;
        for (auto const& e : c.events)
            h.push(e);
        h.frame([&](Ui& ui) {
            auto& ctx = ui.ctx();
            // This has to run before enter_escape, which removes the presses. It only looks: the
            // cases with a true here still find their Enter afterwards. The two also judge
            // modifiers differently: Ctrl+Enter counts here but not there, Shift+Enter the other
            // way round.
            EXPECT_EQ(ctx::enter_pressed_2(ctx), c.enter_without_shift) << c.name;
            auto [enter, escape] = ctx::enter_escape(ctx);
            EXPECT_EQ(enter, c.enter) << c.name;
            EXPECT_EQ(escape, c.escape) << c.name;
            int left = 0;
            for (auto const& e : ctx.input().events())
                if (auto const* k = std::get_if<K>(&e); k && k->key == Key::Enter)
                    ++left;
            EXPECT_EQ(left, c.enters_left) << c.name;
        });
    }
}

TEST(CtxHelpers, PasteAndEscape)
{
    testkit::Harness h;
    h.paste("clipboard text");
    h.key(Key::Escape, Modifiers::ctrl_only());
    h.key(Key::Escape);
    h.frame([](Ui& ui) {
        auto& ctx = ui.ctx();
        auto [enter, escape] = ctx::enter_pressed(ctx);
        EXPECT_FALSE(enter);
        EXPECT_TRUE(escape);
        // enter_pressed has already reported the Escape, yet it is found again here, so asking for
        // Enter does not use up an Escape.
        EXPECT_TRUE(ctx::escape_pressed(ctx));
        EXPECT_TRUE(ctx.input().key_pressed(Key::Escape)) << "Ctrl+Escape is left";
        // The returned text is not looked at; what counts is that no Paste event remains for a
        // later reader.
        ctx::paste_event(ctx);
        for (auto const& e : ctx.input().events())
            EXPECT_FALSE(std::holds_alternative<event::Paste>(e));
    });
}

TEST(CtxHelpers, PointerHelpers)
{
    testkit::Harness h;
    Rect card = Rect::from_min_max({ 100, 100 }, { 200, 200 });
    struct Case {
        Vec2 at;
        bool outside;
    } cases[] = { { { 100, 150 }, false }, { { 200, 200 }, false }, { { 99.5f, 150 }, true }, { { 300, 10 }, true } };
    for (auto const& c : cases) {
        h.move_pointer(c.at);
        h.press();
        h.frame([&](Ui& ui) { EXPECT_EQ(ctx::pressed_outside(ui.ctx(), card), c.outside) << c.at.x << "," << c.at.y; });
        h.release();
        // The button is released in a frame of its own, so the click helpers are asked in the
        // frame that sees the release.
        h.frame([&](Ui& ui) {
            EXPECT_TRUE(ctx::pointer_button(ui.ctx(), PointerButton::Primary));
            EXPECT_TRUE(ctx::recent_click(ui.ctx()));
        });
    }
    // The last click is now at least 0.31 s old and no longer recent.
    h.advance_time(0.31);
    h.frame([](Ui& ui) { EXPECT_FALSE(ctx::recent_click(ui.ctx())); });
}

TEST(CtxHelpers, WindowState)
{
    testkit::Harness h;
    struct Case {
        bool focused;
        std::optional<bool> minimized;
        // A window counts as focused only if it has the focus and is not known to be minimized; an
        // unknown state counts as not minimized.
        bool result;
    } cases[] = { { true, false, true }, { true, std::nullopt, true }, { true, true, false }, { false, false, false } };
    for (auto const& c : cases) {
        h.set_focused(c.focused);
        h.set_minimized(c.minimized);
        h.frame([&](Ui& ui) { EXPECT_EQ(ctx::window_focused(ui.ctx()), c.result); });
    }
    h.request_close();
    h.drop_files({ "/tmp/a.png", "/tmp/b c.txt" });
    h.frame([](Ui& ui) {
        EXPECT_TRUE(ctx::close_requested(ui.ctx()));
        auto files = ctx::take_dropped_files(ui.ctx());
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[1].path, "/tmp/b c.txt");
        // Despite its name the helper leaves the files in the input, so a second reader in the
        // same frame gets them too. They go with the frame, as the close request does.
        EXPECT_EQ(ctx::take_dropped_files(ui.ctx()).size(), 2u) << "nothing is removed";
    });
    h.frame([](Ui& ui) {
        EXPECT_FALSE(ctx::close_requested(ui.ctx()));
        EXPECT_TRUE(ctx::take_dropped_files(ui.ctx()).empty());
    });
}

TEST(CtxHelpers, TextWidths)
{
    testkit::Harness h;
    h.frame([](Ui& ui) {
        auto& ctx = ui.ctx();
        EXPECT_EQ(ctx::max_width_13(ctx, {}), 0);
        std::vector<std::string> labels { "1", "12", "123" };
        // Sizes are not those in the names: max_width_13 measures at 13.5 and layout_width_12 at
        // 12.2. A caller that draws at 13 or 12 gets slightly different widths.
        EXPECT_EQ(ctx::max_width_13(ctx, labels), ctx.text_width("123", TextFormat::simple(13.5f, 400, Color::white())));
        EXPECT_NEAR(ctx::layout_width_12(ctx, "typing"), ctx.text_width("typing", TextFormat::simple(12.2f, 400, Color::black())), 1e-5)
            << "the colour does not change a width";
        float square = ctx::placeholder_width(ctx, { 100, FontFamily::Proportional });
        // The width grows in proportion to the font size: 100 gives ten times what 10 gives.
        EXPECT_NEAR(square, 10 * ctx::placeholder_width(ctx, { 10, FontFamily::Proportional }), 1e-3);
    });
}

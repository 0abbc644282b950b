// The call screen and the incoming-call banner, drawn by the root view.

#include "views/root/call_overlays.h"
#include "views/view_fixture.h"

#include "protocol/client_message.h"
#include "ui/kit/palette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace views_test {
namespace {

using app::CallPhase;
namespace client = protocol::client;

// The two widths lie on either side of 640, where the root view changes its width class.
constexpr ui::Vec2 wide { 1180, 780 };
constexpr ui::Vec2 narrow { 560, 780 };

// What the engine was told, for the mute button.
class RecordingHandle final : public app::CallHandle {
public:
    explicit RecordingHandle(std::vector<bool>& muted)
        : m_muted(muted)
    {
    }
    // Reports nothing, so the phase that a test sets is not changed by the engine.
    std::vector<app::CallStatus> drain_status() override { return {}; }
    void set_muted(bool muted) override { m_muted.push_back(muted); }

private:
    // Refers to the test's own list, because the handle itself is moved into the call. The list
    // must outlive the fixture that holds the call, so declare it first.
    std::vector<bool>& m_muted;
};

// Puts a signed-in app straight into a phase without playing the messages that lead there.
// connected_at stays empty, which is why a Connected call made here shows "0:00".
void in_call(app::App& app, CallPhase phase)
{
    signed_in(app);
    app::ActiveCall call;
    call.call_id = "c-5";
    call.peer_key = "db-2";
    call.peer_name = "Bob Stone";
    // Both flags follow from the phase so that the call is consistent. Ringing gives an incoming
    // call that is not accepted, Calling an outgoing one that is not accepted, and the other three
    // an outgoing call that is accepted.
    call.outgoing = phase != CallPhase::Ringing;
    call.accepted = phase != CallPhase::Calling && phase != CallPhase::Ringing;
    call.phase = phase;
    app.call = std::move(call);
}

TEST(CallStatusLine, TextAndColourFollowThePhase)
{
    auto const& p = ui::theme::active_palette();
    // A fixed time keeps the texts exact. It is later than the longest duration below: 10000 -
    // 3725 still leaves a start at 6275.
    app::Instant now { std::chrono::seconds(10'000) };
    struct Case {
        CallPhase phase;
        std::optional<std::chrono::seconds> connected_for;
        char const* text;
        ui::Color color;
    };
    // Only Connected shows a time: 3725 s is 62 * 60 + 5, so "62:05". Interrupted has been
    // connected for 30 s and still shows its text, so the phase decides before the duration does.
    Case const cases[] = {
        { CallPhase::Calling, std::nullopt, "Calling\u2026", p.text_muted },
        { CallPhase::Ringing, std::nullopt, "Incoming voice call", p.success },
        { CallPhase::Connecting, std::nullopt, "Connecting\u2026", p.text_muted },
        { CallPhase::Connected, std::nullopt, "0:00", p.success },
        { CallPhase::Connected, std::chrono::seconds(9), "0:09", p.success },
        { CallPhase::Connected, std::chrono::seconds(60), "1:00", p.success },
        // Minutes are not wrapped into hours.
        { CallPhase::Connected, std::chrono::seconds(3725), "62:05", p.success },
        { CallPhase::Interrupted, std::chrono::seconds(30), "Reconnecting\u2026", p.warning },
    };
    for (auto const& c : cases) {
        app::ActiveCall call;
        call.phase = c.phase;
        // Without a duration connected_at stays empty, and the line must fall back to "0:00"
        // instead of reading a missing start.
        if (c.connected_for)
            call.connected_at = now - *c.connected_for;
        auto line = ui::call_status_line(call, now);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.color, c.color) << c.text;
    }
}

// A window size with the avatar size expected in it. The avatar is larger in the narrow window,
// 132 against 108.
struct Layout {
    char const* name;
    ui::Vec2 size;
    float avatar;
};
constexpr Layout layouts[] = { { "wide", wide, 108 }, { "narrow", narrow, 132 } };

TEST(CallScreen, EachPhaseShowsItsButtonsRingAndAvatarSize)
{
    // What one phase must show. Buttons are found by their test ids and captions by their text;
    // the last caption is the status line.
    struct Case {
        CallPhase phase;
        std::vector<char const*> buttons;
        std::vector<char const*> captions;
        bool ring;
    };
    Case const cases[] = {
        { CallPhase::Calling, { "call-mute", "call-end" }, { "Mute", "End", "Calling\u2026" }, true },
        { CallPhase::Ringing, { "call-decline", "call-accept" }, { "Decline", "Accept", "Incoming voice call" }, true },
        { CallPhase::Connecting, { "call-mute", "call-end" }, { "Mute", "End", "Connecting\u2026" }, true },
        { CallPhase::Connected, { "call-mute", "call-end" }, { "Mute", "End", "0:00" }, false },
        { CallPhase::Interrupted, { "call-mute", "call-end" }, { "Mute", "End", "Reconnecting\u2026" }, true },
    };
    for (auto const& layout : layouts) {
        for (auto const& c : cases) {
            // The wide ringing call shows the banner instead (below).
            if (c.phase == CallPhase::Ringing && layout.size.x == wide.x)
                continue;
            // A new fixture for each case, so no widget, icon or repaint request is carried over
            // from the phase before.
            ViewFixture f(layout.size);
            in_call(f.app(), c.phase);
            // The first frames ask for more at once while the icons load.
            f.frames(6);
            // The seventh frame is the one measured; its repaint_after is compared below.
            auto const& out = f.frame();
            std::string where = std::string(layout.name) + " phase " + std::to_string(static_cast<int>(c.phase));
            EXPECT_TRUE(f.screen().shows("Bob Stone")) << where;
            for (auto caption : c.captions)
                EXPECT_TRUE(f.screen().shows(caption)) << where << " " << caption;
            for (auto id : c.buttons)
                EXPECT_TRUE(f.screen().widget_of_test_id(id)) << where << " " << id;
            auto avatar = f.screen().widget_of_test_id("call-avatar");
            ASSERT_TRUE(avatar) << where;
            // The widget is 40 wider than the avatar: 148 in the wide window and 172 in the narrow
            // one. It is the same with and without the ring, so the layout doesn't jump when the
            // call connects.
            EXPECT_FLOAT_EQ(avatar->rect.width(), layout.avatar + 40) << where;
            // The ring asks for its next step after 33 ms; a connected call
            // asks for nothing of the kind.
            if (c.ring)
                EXPECT_NEAR(out.repaint_after, 0.033, 1e-6) << where;
            else
                EXPECT_GT(out.repaint_after, 0.034) << where;
            // The call screen and the banner never show together, in none of these cases.
            EXPECT_FALSE(f.screen().widget_of_test_id("banner-accept")) << where;
        }
    }
}

TEST(CallScreen, ButtonsSitCentredNearTheBottomAndNeverCloserThanTwentyFourBelowTheStatus)
{
    struct Case {
        float height;
        bool squeezed;
    };
    // At 780 high there is plenty of room between status and buttons. At 380 there is not, and the
    // gap must stop shrinking at 24.
    for (auto c : { Case { 780, false }, Case { 380, true } }) {
        ViewFixture f({ 900, c.height });
        in_call(f.app(), CallPhase::Calling);
        f.frame();
        auto mute = f.screen().widget_of_test_id("call-mute");
        auto end = f.screen().widget_of_test_id("call-end");
        auto status = f.screen().rect_of("Calling\u2026");
        // The three lookups are empty when nothing was drawn, and the lines below read through
        // them.
        ASSERT_TRUE(mute && end && status);
        EXPECT_FLOAT_EQ(mute->rect.width(), 64);
        // Two buttons of 64 with 36 between them make 164. Centred in 900 they run from 368 to
        // 532, and the middle is 450.
        EXPECT_FLOAT_EQ(end->rect.left() - mute->rect.right(), 36);
        // Centred in the window.
        EXPECT_NEAR((mute->rect.left() + end->rect.right()) / 2, 450, 1);
        if (c.squeezed)
            EXPECT_NEAR(mute->rect.top() - status->bottom(), 24, 1.5) << c.height;
        else
            EXPECT_GT(mute->rect.top() - status->bottom(), 200) << c.height;
    }
}

TEST(CallScreen, AcceptAndDeclineActOnTheRingingCall)
{
    {
        // The narrow window is needed here: in a wide one the ringing call has only the banner,
        // and "call-accept" would not be found.
        ViewFixture f(narrow);
        in_call(f.app(), CallPhase::Ringing);
        ASSERT_TRUE(f.click_id("call-accept"));
        EXPECT_EQ(f.net().messages<client::CallAccept>().size(), 1u);
        ASSERT_TRUE(f.app().call);
        // The phase moves on with the click itself; the test feeds in no answer from the server.
        EXPECT_EQ(f.app().call->phase, CallPhase::Connecting);
        // Two frames, so that nothing of the ringing frames is remembered.
        f.frames(2);
        EXPECT_TRUE(f.screen().shows("Connecting\u2026"));
        EXPECT_TRUE(f.screen().widget_of_test_id("call-mute"));
        EXPECT_FALSE(f.screen().widget_of_test_id("call-accept"));
    }
    {
        ViewFixture f(narrow);
        in_call(f.app(), CallPhase::Ringing);
        ASSERT_TRUE(f.click_id("call-decline"));
        EXPECT_EQ(f.net().messages<client::CallReject>().size(), 1u);
        // Declining removes the call at once, and without a call the next frames have no call
        // screen to draw.
        EXPECT_FALSE(f.app().call);
        f.frames(2);
        EXPECT_FALSE(f.screen().widget_of_test_id("call-avatar"));
    }
}

TEST(CallScreen, MuteFlipsTheFlagAndTellsARunningEngine)
{
    auto const& p = ui::theme::active_palette();
    // Declared outside the loop and before the fixture, since the handle writes into it. It is
    // shared by both runs and so has to be emptied at the start of each.
    std::vector<bool> told;
    for (bool engine : { false, true }) {
        told.clear();
        ViewFixture f(wide);
        in_call(f.app(), CallPhase::Connected);
        // In the first run the handle stays null. Muting must still flip the flag then, without
        // calling an engine.
        if (engine)
            f.app().call->handle = std::make_unique<RecordingHandle>(told);
        ASSERT_TRUE(f.click_id("call-mute"));
        EXPECT_TRUE(f.app().call->muted);
        // The caption is chosen while drawing, so the new state can be read only after another
        // frame.
        f.frame();
        EXPECT_TRUE(f.screen().shows("Unmute"));
        EXPECT_FALSE(f.screen().shows("Mute"));
        ASSERT_TRUE(f.click_id("call-mute"));
        EXPECT_FALSE(f.app().call->muted);
        f.frame();
        EXPECT_TRUE(f.screen().shows("Mute"));
        EXPECT_EQ(f.colour_of("Mute"), p.text_secondary);
        // With an engine each click passes on the new state, true and then false. Without one the
        // list stays empty.
        EXPECT_EQ(told, (engine ? std::vector<bool> { true, false } : std::vector<bool> {}));
    }
}

// Ending works before the call is connected too. One hangup message goes out and the call is
// dropped without waiting for a reply.
TEST(CallScreen, EndHangsUp)
{
    ViewFixture f(wide);
    in_call(f.app(), CallPhase::Connecting);
    ASSERT_TRUE(f.click_id("call-end"));
    EXPECT_EQ(f.net().messages<client::CallHangup>().size(), 1u);
    EXPECT_FALSE(f.app().call);
}

TEST(IncomingCallBanner, ShowsAboveTheScreensOnlyWhileAWideCallRings)
{
    {
        ViewFixture f(wide);
        in_call(f.app(), CallPhase::Ringing);
        f.frame();
        EXPECT_TRUE(f.screen().shows("Bob Stone"));
        EXPECT_TRUE(f.screen().shows("Incoming voice call"));
        auto accept = f.screen().widget_of_test_id("banner-accept");
        auto decline = f.screen().widget_of_test_id("banner-decline");
        ASSERT_TRUE(accept && decline);
        // Accept is the rightmost, Decline 6 px to its left.
        EXPECT_NEAR(accept->rect.right(), 1180 - 14, 1.5);
        EXPECT_FLOAT_EQ(accept->rect.left() - decline->rect.right(), 6);
        EXPECT_FLOAT_EQ(accept->rect.width(), 36);
        // A wide ringing call must not draw the call screen's buttons as well, or the user would
        // see two ways to accept.
        EXPECT_FALSE(f.screen().widget_of_test_id("call-accept"));
        // The ring belongs to the call screen.
        f.frames(6);
        // A ring anywhere in the window would bring this down to about 0.033, as in the call
        // screen test.
        EXPECT_GT(f.frame().repaint_after, 0.034);
    }
    // The two cases that must have no banner: ringing in a narrow window, where the call screen
    // takes over, and a wide call that no longer rings.
    for (auto size : { narrow, wide }) {
        ViewFixture f(size);
        in_call(f.app(), size.x == wide.x ? CallPhase::Connecting : CallPhase::Ringing);
        f.frame();
        EXPECT_FALSE(f.screen().widget_of_test_id("banner-accept")) << size.x;
    }
}

TEST(IncomingCallBanner, AcceptOpensTheCallScreenAndDeclineEndsTheCall)
{
    {
        ViewFixture f(wide);
        in_call(f.app(), CallPhase::Ringing);
        ASSERT_TRUE(f.click_id("banner-accept"));
        EXPECT_EQ(f.net().messages<client::CallAccept>().size(), 1u);
        // The window is as wide as before; only the phase has changed. That alone makes the next
        // frame draw the call screen in place of the banner.
        f.frame();
        EXPECT_TRUE(f.screen().shows("Connecting\u2026"));
        EXPECT_TRUE(f.screen().widget_of_test_id("call-end"));
    }
    {
        ViewFixture f(wide);
        in_call(f.app(), CallPhase::Ringing);
        ASSERT_TRUE(f.click_id("banner-decline"));
        EXPECT_EQ(f.net().messages<client::CallReject>().size(), 1u);
        EXPECT_FALSE(f.app().call);
        f.frame();
        EXPECT_FALSE(f.screen().shows("Incoming voice call"));
    }
}

}
}

// The sign-in screens drawn over a headless App: the column, the enable
// rules of the four forms, Enter, the links between the screens, the
// availability line and the fields' character limits.

#include "views/auth/auth_fields.h"
#include "views/auth/auth_screen.h"
#include "views/auth/choose_username.h"
#include "views/auth/sign_in.h"
#include "views/auth/sign_up.h"
#include "views/root/links.h"
#include "views/view_fixture.h"

#include "ui/kit/palette.h"

#include <gtest/gtest.h>

#include <functional>

namespace views_test {
namespace {

using SignIn = net::command::SignIn;

// Tests the account forms as layout numbers, as the rules that enable each submit button, and as
// complete screens driven by keys and clicks. The screen fixtures put the account state in place
// and then draw a frame, because fields can only be filled or clicked once drawn. What a form
// sends is read back from the fake net, which gives no answers of its own. A test that needs an
// answer writes the state or queues an event, then draws again to see the result.
TEST(AuthColumn, WidthsMarginsAndTopSpace)
{
    struct Case {
        float panel;
        bool narrow;
        float width;
        float content;
    };
    // The card is 400 wide while the panel has 32 to spare: 432 still gives 400, 431 gives 399.
    // Below 640 it counts as narrow and loses 44 to its sides, 399 - 44 = 355, where the wide card
    // loses 68, 400 - 68 = 332.
    std::vector<Case> const cases = {
        { 1180, false, 400, 332 },
        { 640, false, 400, 332 },
        { 639.9f, true, 400, 356 },
        { 560, true, 400, 356 },
        { 432, true, 400, 356 },
        { 431, true, 399, 355 },
    };
    for (auto const& c : cases) {
        auto column = ui::auth_column(c.panel);
        EXPECT_EQ(column.narrow, c.narrow) << c.panel;
        EXPECT_FLOAT_EQ(column.width, c.width) << c.panel;
        EXPECT_FLOAT_EQ(column.content_width(), c.content) << c.panel;
        EXPECT_FLOAT_EQ(column.margin_y, c.narrow ? 28 : 36) << c.panel;
    }
    // The default gap follows the height: 8 % of 780 is 62.4, and 62.40625 is the nearest 1/32 to
    // it. For 200 the same share would be 16, so the floor of 24 applies.
    EXPECT_FLOAT_EQ(ui::auth_top_space(false, 780), 62.40625f);
    EXPECT_FLOAT_EQ(ui::auth_top_space(false, 200), 24) << "never below 24";
    EXPECT_FLOAT_EQ(ui::auth_top_space(true, 780), 28);
    // A card that would end below the window takes the gap first, down to
    // 24; one that fits keeps it.
    EXPECT_FLOAT_EQ(ui::auth_top_space(false, 780, 600), 62.40625f);
    EXPECT_FLOAT_EQ(ui::auth_top_space(false, 780, 720), 30) << "780 - 720 - 30 below";
    EXPECT_FLOAT_EQ(ui::auth_top_space(false, 780, 900), 24) << "taller than the window: it scrolls";
    EXPECT_FLOAT_EQ(ui::auth_top_space(true, 780, 735), 24) << "the narrow gap shrinks to the same floor";
    EXPECT_FLOAT_EQ(ui::auth_top_space(true, 780, 724), 26);
}

// Where the card's subtitle and its last line stand in the first frame the
// screen is drawn, and whether a few more frames move them.
struct CardPlace {
    ui::Rect subtitle;
    // Absent when it lies below the window.
    std::optional<ui::Rect> footer;
    bool moved_later { false };
};

// Both rects are read after the very first frame and only then are three more drawn, so a card
// that settles a frame late sets moved_later. The missing subtitle is handled with EXPECT and an
// early return, since gtest's ASSERT macros need a function that returns void.
CardPlace place_card(float height, std::function<void(app::App&)> const& setup, std::string_view subtitle)
{
    ViewFixture f { { 1180, height } };
    signed_out(f.app());
    setup(f.app());
    f.frame();
    CardPlace place;
    auto first = f.screen().rect_of(subtitle);
    EXPECT_TRUE(first) << subtitle;
    if (!first)
        return place;
    place.subtitle = *first;
    place.footer = f.screen().rect_of("Imprint");
    f.frames(3);
    place.moved_later = f.screen().rect_of(subtitle) != first;
    return place;
}

TEST(AuthCard, ACardTallerThanTheRoomBelowTheGapTakesTheGapInItsFirstFrame)
{
    auto const sign_in = "Sign in to your conversations";
    auto const sign_up = "Create your Moravine account";
    auto error = [](app::App& app) {
        app.account.sign_in_error = "Invalid login or password";
    };
    auto signing_up = [&](app::App& app) {
        app.account.show_sign_up = true;
        error(app);
    };
    // How far the subtitle stands below the top of the gap, from a window
    // tall enough for the default gap.
    auto offset = [&](std::function<void(app::App&)> const& setup, std::string_view subtitle) {
        // Taking the default gap away leaves a distance inside the card alone. Subtracted from a
        // subtitle's top in a shorter window, it gives the gap that window really used.
        return place_card(1400, setup, subtitle).subtitle.top() - ui::auth_top_space(false, 1400);
    };
    // Measured with the error set but also used for the plain card below, so the error box must
    // not push the subtitle down inside its card.
    float in_offset = offset(error, sign_in);
    float up_offset = offset(signing_up, sign_up);

    auto plain = place_card(780, [](app::App&) {}, sign_in);
    EXPECT_FLOAT_EQ(plain.subtitle.top() - in_offset, ui::auth_top_space(false, 780)) << "a card that fits keeps the gap";
    EXPECT_FALSE(plain.moved_later);

    auto failed = place_card(780, error, sign_in);
    EXPECT_LT(failed.subtitle.top() - in_offset, ui::auth_top_space(false, 780)) << "the gap shrank";
    EXPECT_GE(failed.subtitle.top() - in_offset, 24);
    ASSERT_TRUE(failed.footer);
    // 30 is the space kept below the card and 36 the wide card's bottom margin, so the last line
    // may end at 714, with half a point of slack.
    EXPECT_LE(failed.footer->bottom(), 780 - 30 - 36 + 0.5f) << "the card and the space below it end in view";
    EXPECT_FALSE(failed.moved_later) << "placed in its first frame";

    auto tall = place_card(780, signing_up, sign_up);
    EXPECT_NEAR(tall.subtitle.top() - up_offset, 24, 0.01) << "taller than the window: the least gap, and it scrolls";
    EXPECT_TRUE(!tall.footer || tall.footer->bottom() > 780);
    EXPECT_FALSE(tall.moved_later);
}

// The login is trimmed before it is tested for emptiness and the password is not, so three spaces
// fail as a login while one space passes as a password. No frame is drawn, and each case sets all
// three values because the cases share one App.
TEST(SignInForm, TheButtonNeedsALoginAPasswordAndNoRequestUnderWay)
{
    struct Case {
        char const* login;
        char const* password;
        bool busy;
        bool enabled;
    };
    std::vector<Case> const cases = {
        { "ann", "pw", false, true },
        { "  ann  ", "pw", false, true },
        { "   ", "pw", false, false },
        { "ann", "", false, false },
        // Only emptiness counts for the password.
        { "ann", " ", false, true },
        { "ann", "pw", true, false },
    };
    ViewFixture f;
    for (auto const& c : cases) {
        f.app().sign_in_login = c.login;
        f.app().account.sign_in_password = c.password;
        f.app().account.auth_busy = c.busy;
        EXPECT_EQ(ui::sign_in_enabled(f.app()), c.enabled) << "'" << c.login << "' '" << c.password << "' " << c.busy;
    }
}

class SignInScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        signed_out(f.app());
        f.frame();
    }
    // Counts everything sent since the fixture was made, so finding 1 a second time proves that
    // nothing went out in between.
    std::size_t sign_ins() const { return f.fakes.net->sent<SignIn>().size(); }
    ViewFixture f;
};

TEST_F(SignInScreen, EnterInTheLoginFieldMovesOnUntilThereIsAPassword)
{
    ASSERT_TRUE(f.fill("sign-in-email", "  ann  "));
    f.press(ui::Key::Enter);
    EXPECT_TRUE(f.has_focus("sign-in-password"));
    EXPECT_EQ(sign_ins(), 0u);

    f.type("secret");
    ASSERT_TRUE(f.click_id("sign-in-email"));
    f.press(ui::Key::Enter);
    ASSERT_EQ(sign_ins(), 1u);
    auto sent = f.fakes.net->sent<SignIn>()[0];
    EXPECT_EQ(sent.login, "ann") << "trimmed";
    EXPECT_EQ(sent.password, "secret");
    EXPECT_EQ(f.app().sign_in_login, "  ann  ") << "the field keeps what was typed";
}

TEST_F(SignInScreen, EnterInThePasswordFieldSubmitsOnceAndNotWithoutALogin)
{
    ASSERT_TRUE(f.fill("sign-in-password", "secret"));
    f.press(ui::Key::Enter);
    EXPECT_EQ(sign_ins(), 0u) << "no login";

    f.app().sign_in_login = "ann";
    ASSERT_TRUE(f.click_id("sign-in-password"));
    f.press(ui::Key::Enter);
    f.frames(3);
    EXPECT_EQ(sign_ins(), 1u);
    EXPECT_TRUE(f.app().account.auth_busy);
    EXPECT_TRUE(f.shows("Signing in\u2026"));

    // While busy neither Enter nor the button sends again.
    ASSERT_TRUE(f.click_id("sign-in-password"));
    f.press(ui::Key::Enter);
    // No label reads "Sign in" while busy, so this click finds nothing. The next one does land on
    // the button, and the unchanged count shows that the button ignores it.
    EXPECT_FALSE(f.click("Sign in"));
    ASSERT_TRUE(f.click("Signing in\u2026"));
    EXPECT_EQ(sign_ins(), 1u);
}

TEST_F(SignInScreen, TheButtonSignsInAndAnErrorShowsInItsBox)
{
    f.app().sign_in_login = "ann";
    f.app().account.sign_in_password = "pw";
    f.app().account.sign_in_error = "Invalid login or password";
    f.frame();
    EXPECT_TRUE(f.shows("Invalid login or password"));
    ASSERT_TRUE(f.click("Sign in"));
    EXPECT_EQ(sign_ins(), 1u);
    EXPECT_FALSE(f.app().account.sign_in_error) << "a submit clears the old error";
}

// The presence of reset_form is what opens the reset screen, and an empty result means no answer
// has come yet. The switch drops the sign-in error and the password and hands over the login
// without its blanks.
TEST_F(SignInScreen, ForgotPasswordOpensTheResetScreenWithTheTrimmedLogin)
{
    f.app().sign_in_login = "  bob  ";
    f.app().account.sign_in_password = "half-typed";
    f.app().account.sign_in_error = "Login failed";
    f.frame();
    ASSERT_TRUE(f.click("Forgot password?"));
    ASSERT_TRUE(f.app().account.reset_form);
    EXPECT_EQ(f.app().account.reset_form->login, "bob");
    EXPECT_FALSE(f.app().account.reset_form->result);
    EXPECT_FALSE(f.app().account.sign_in_error);
    EXPECT_TRUE(f.app().account.sign_in_password.empty()) << "the password does not outlive its screen";
    f.frame();
    EXPECT_TRUE(f.shows("Reset password"));
}

TEST_F(SignInScreen, TheLinksBetweenSignInAndSignUpClearBothErrorsAndThePasswords)
{
    f.app().account.sign_in_password = "typed";
    f.app().account.sign_in_error = "Login failed";
    f.app().account.sign_up_error = "Enter your name.";
    f.frame();
    ASSERT_TRUE(f.click("Sign up"));
    EXPECT_TRUE(f.app().account.show_sign_up);
    EXPECT_FALSE(f.app().account.sign_in_error);
    EXPECT_FALSE(f.app().account.sign_up_error);
    EXPECT_TRUE(f.app().account.sign_in_password.empty());

    auto& form = f.app().account.sign_up_form;
    form.name = "Ann";
    form.password = "secret-1";
    form.password_confirm = "secret-1";
    f.app().account.sign_up_error = "The two passwords are not the same.";
    f.screen().set_screen_size({ 1180, 1100 });
    f.frame();
    ASSERT_TRUE(f.click("Sign in"));
    EXPECT_FALSE(f.app().account.show_sign_up);
    EXPECT_FALSE(f.app().account.sign_up_error);
    EXPECT_EQ(form.name, "Ann") << "the form is kept";
    EXPECT_TRUE(form.password.empty() && form.password_confirm.empty());
}

TEST_F(SignInScreen, TheFooterAndTheProviderButtonOpenTheirPages)
{
    f.app().config.base_url = "http://svc.test";
    f.frame();
    ASSERT_TRUE(f.click("Privacy notice"));
    ASSERT_TRUE(f.click("Terms of use"));
    ASSERT_TRUE(f.click("Imprint"));
    ASSERT_TRUE(f.click("Continue with Google"));
    // The URLs are kept in the order of the clicks. The imprint has an address of its own while
    // the others build on base_url, and the last one ends in a port the test does not fix, so only
    // its start is compared.
    auto const& opened = f.desktop().opened_urls;
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], "http://svc.test/privacy");
    EXPECT_EQ(opened[1], "http://svc.test/terms");
    EXPECT_EQ(opened[2], ui::imprint_url);
    EXPECT_TRUE(opened[3].starts_with("http://svc.test/auth/google?native=loopback&port=")) << opened[3];
}

TEST_F(SignInScreen, FieldsCapOverLongInput)
{
    // The 400 and 300 characters must stay above the two limits: with a limit raised past them the
    // field would keep the whole text and the check would fail.
    ASSERT_TRUE(f.fill("sign-in-email", std::string(400, 'a')));
    EXPECT_EQ(f.app().sign_in_login.size(), ui::auth_limit::login);
    ASSERT_TRUE(f.fill("sign-in-password", std::string(300, 'p')));
    EXPECT_EQ(f.app().account.sign_in_password.size(), ui::auth_limit::password);
}

// A name or username made of blanks counts as empty. Two different passwords still enable the
// button, as a mismatch is no part of this rule.
TEST(SignUpForm, TheButtonIgnoresTheEmailAndTheTerms)
{
    struct Case {
        char const* name;
        char const* username;
        char const* password;
        char const* confirm;
        bool busy;
        bool enabled;
    };
    std::vector<Case> const cases = {
        { "Ann", "ann", "secret", "secret", false, true },
        { "  ", "ann", "secret", "secret", false, false },
        { "Ann", "  ", "secret", "secret", false, false },
        { "Ann", "@ann.b_1", "secret", "secret", false, true },
        { "Ann", "ann", "", "secret", false, false },
        { "Ann", "ann", "secret", "", false, false },
        { "Ann", "ann", "secret", "other", false, true },
        { "Ann", "ann", "secret", "secret", true, false },
    };
    ViewFixture f;
    for (auto const& c : cases) {
        auto& form = f.app().account.sign_up_form;
        // Clears the email and the terms box too, so every case runs with neither set and an
        // enabled button proves that the rule does not ask for them.
        form = {};
        form.name = c.name;
        form.username = c.username;
        form.password = c.password;
        form.password_confirm = c.confirm;
        f.app().account.auth_busy = c.busy;
        EXPECT_EQ(ui::sign_up_enabled(f.app()), c.enabled) << c.name << "/" << c.username << "/" << c.password << "/" << c.confirm;
    }
}

// show_sign_up must be set before the first frame, or that frame would draw the sign-in form and
// leave no sign-up fields to fill.
class SignUpScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        signed_out(f.app());
        f.app().account.show_sign_up = true;
        f.frame();
    }
    // Tall enough for the whole card: below 1000 points it scrolls.
    ViewFixture f { { 1180, 1100 } };
};

// Each pass presses Enter, checks where the focus landed and then types there. The email stays
// blank, which shows that Enter moves on from an empty field too. The last pass ends in the
// confirm field, so the Enter after the loop is the first that can submit.
TEST_F(SignUpScreen, EnterWalksThroughTheFieldsAndTheConfirmFieldSubmits)
{
    ASSERT_TRUE(f.fill("sign-up-name", "Ann"));
    for (auto next : { "sign-up-username", "sign-up-email", "sign-up-password", "sign-up-confirm" }) {
        f.press(ui::Key::Enter);
        EXPECT_TRUE(f.has_focus(next)) << next;
        if (std::string_view(next) == "sign-up-username")
            f.type("ann.b");
        if (std::string_view(next).ends_with("password") || std::string_view(next).ends_with("confirm"))
            f.type("secret-1");
    }
    EXPECT_TRUE(f.fakes.net->sent<net::command::SignUp>().empty());
    // The terms are not ticked: the button's rule lets it through, the
    // App's checks refuse it.
    f.press(ui::Key::Enter);
    EXPECT_TRUE(f.fakes.net->sent<net::command::SignUp>().empty());
    f.frame();
    EXPECT_TRUE(f.shows("Please accept the Terms of use to continue."));

    f.app().account.sign_up_form.accept_terms = true;
    ASSERT_TRUE(f.click_id("sign-up-confirm"));
    f.press(ui::Key::Enter);
    auto sent = f.fakes.net->sent<net::command::SignUp>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].username, "ann.b");
}

// Name, username and password are blank, so the button's rule says no. The absent error tells this
// apart from the refused submit in the test above: here Enter does not get as far as the App's
// checks.
TEST_F(SignUpScreen, EnterInTheConfirmFieldWithTheButtonDisabledDoesNothing)
{
    ASSERT_TRUE(f.fill("sign-up-confirm", "secret-1"));
    f.press(ui::Key::Enter);
    f.frame();
    EXPECT_TRUE(f.fakes.net->sent<net::command::SignUp>().empty());
    EXPECT_FALSE(f.app().account.sign_up_error) << "nothing was submitted";
}

TEST_F(SignUpScreen, TheTermsBoxAndLinks)
{
    f.app().config.base_url = "http://svc.test/";
    f.frame();
    ASSERT_TRUE(f.click("Terms of use"));
    ASSERT_TRUE(f.click("Privacy notice"));
    EXPECT_EQ(f.desktop().opened_urls,
        (std::vector<std::string> { "http://svc.test//terms", "http://svc.test//privacy" }));
    EXPECT_FALSE(f.app().account.sign_up_form.accept_terms);
    ASSERT_TRUE(f.click("I accept the"));
    EXPECT_FALSE(f.app().account.sign_up_form.accept_terms) << "the text is not the box";
}

TEST_F(SignUpScreen, WhileBusyTheWayBackToSignInIsHidden)
{
    EXPECT_TRUE(f.shows("Already have an account?"));
    f.app().account.auth_busy = true;
    f.frame();
    EXPECT_FALSE(f.shows("Already have an account?"));
    EXPECT_TRUE(f.shows("Creating your account\u2026"));
    f.app().account.auth_busy = false;
    f.frame();
    EXPECT_TRUE(f.shows("Already have an account?"));
}

// Only one error shows at a time and the sign-up error goes first. The sign-in error has a place
// here because a sign-up is followed by a sign-in that can fail as well.
TEST_F(SignUpScreen, AnErrorOfTheFollowingSignInShowsWhenThereIsNoSignUpError)
{
    f.app().account.sign_in_error = "Could not reach the server: timed out";
    f.frame();
    EXPECT_TRUE(f.shows("Could not reach the server: timed out"));
    f.app().account.sign_up_error = "Already taken";
    f.frame();
    EXPECT_TRUE(f.shows("Already taken"));
    EXPECT_FALSE(f.shows("Could not reach the server: timed out"));
}

TEST_F(SignUpScreen, TheAvailabilityLineFollowsTheNormalisedUsername)
{
    auto const& p = ui::theme::active_palette();
    auto checks = [&] { return f.fakes.net->sent<net::command::CheckUsername>().size(); };
    ASSERT_TRUE(f.fill("sign-up-username", "ab"));
    f.frame();
    EXPECT_EQ(f.colour_of("Only letters, digits, dot and underscore, 3\u201324 characters."), p.danger);
    EXPECT_EQ(checks(), 0u) << "no request for a name the rule refuses";

    // Typing goes on in the field that fill left focused, so the name becomes "abc", the shortest
    // the rule of 3 to 24 characters allows, and the first request goes out.
    f.type("c");
    f.frame();
    EXPECT_EQ(f.colour_of("Checking\u2026"), p.success);
    EXPECT_EQ(checks(), 1u);
    EXPECT_EQ(f.fakes.net->sent<net::command::CheckUsername>()[0].username, "abc");

    // A leading '@' and surrounding spaces normalise to the same name.
    f.app().account.sign_up_form.username = "  @abc ";
    f.frames(2);
    EXPECT_EQ(checks(), 1u);
    EXPECT_TRUE(f.shows("Checking\u2026"));

    // The answer names the username it belongs to. It waits on the fake net until
    // handle_net_events takes it in, and the frame after that draws the result.
    net::event::UsernameAvailability answer;
    answer.username = "abc";
    answer.available = false;
    f.fakes.net->events.push_back(answer);
    f.app().handle_net_events(f.gui());
    f.frame();
    EXPECT_EQ(f.colour_of("Already taken"), p.danger);

    f.app().account.sign_up_form.username.clear();
    f.frames(2);
    EXPECT_FALSE(f.shows("Already taken"));
}

// The name is normalised before it is judged, so outer blanks and a leading @ are accepted, while
// the blank inside "er in" stays and fails. "ab" fails for its length, below the minimum of 3.
TEST(ChooseUsernameForm, TheButtonNeedsTheTermsAndAValidName)
{
    struct Case {
        char const* name;
        bool terms;
        bool saving;
        bool enabled;
    };
    std::vector<Case> const cases = {
        { "erin", true, false, true },
        { " @erin ", true, false, true },
        { "erin", false, false, false },
        { "ab", true, false, false },
        { "erin", true, true, false },
        { "er in", true, false, false },
    };
    ViewFixture f;
    for (auto const& c : cases) {
        f.app().account.username_input = c.name;
        f.app().account.username_terms_accepted = c.terms;
        f.app().account.username_saving = c.saving;
        EXPECT_EQ(ui::choose_username_enabled(f.app()), c.enabled) << c.name << " " << c.terms << " " << c.saving;
    }
}

// A signed-in account without a username is what brings up this screen, so the name is taken away
// before the first frame. signed_in has to come first, since account.me is dereferenced right
// after it.
class ChooseUsernameScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        signed_in(f.app());
        f.app().account.me->username.reset();
        f.frame();
    }
    std::size_t saves() const { return f.fakes.net->requests<net::rest::SetUsername>().size(); }
    ViewFixture f;
};

// The first Enter saves nothing, yet the availability check has gone out by then. It is a REST
// request here, while the sign-up screen sends its check as a net command.
TEST_F(ChooseUsernameScreen, EnterSavesOnlyWithTheTermsTicked)
{
    EXPECT_TRUE(f.shows("Choose a username"));
    ASSERT_TRUE(f.fill("pick-username", "@erin"));
    f.press(ui::Key::Enter);
    EXPECT_EQ(saves(), 0u);
    EXPECT_EQ(f.fakes.net->requests<net::rest::CheckUsername>().size(), 1u);

    f.app().account.username_terms_accepted = true;
    ASSERT_TRUE(f.click_id("pick-username"));
    f.press(ui::Key::Enter);
    ASSERT_EQ(saves(), 1u);
    EXPECT_EQ(f.fakes.net->requests<net::rest::SetUsername>()[0].username, "erin");
    f.frame();
    EXPECT_TRUE(f.shows("Saving\u2026"));
    ASSERT_TRUE(f.click("Saving\u2026"));
    EXPECT_EQ(saves(), 1u);
}

TEST_F(ChooseUsernameScreen, SignOutWorksWhileASaveIsUnderWay)
{
    f.app().account.username_saving = true;
    f.frame();
    ASSERT_TRUE(f.click("Sign out"));
    EXPECT_FALSE(f.app().account.token);
    EXPECT_FALSE(f.app().account.username_terms_accepted);
    f.frame();
    EXPECT_TRUE(f.shows("Sign in to your conversations"));
}

// An engaged reset_form with a blank login and no result stands for the empty form, and it must be
// set before the first frame for that form to be drawn.
class ResetScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        signed_out(f.app());
        f.app().account.reset_form = app::ResetForm { "", std::nullopt };
        f.frame();
    }
    std::size_t requests() const { return f.fakes.net->sent<net::command::PasswordReset>().size(); }
    ViewFixture f;
};

// The click does find the button, so the zero count comes from the rule and not from a missing
// label.
TEST_F(ResetScreen, ABlankLoginSendsNothing)
{
    ASSERT_TRUE(f.fill("reset-login", "   "));
    f.press(ui::Key::Enter);
    ASSERT_TRUE(f.click("Send reset link"));
    EXPECT_EQ(requests(), 0u);
    EXPECT_FALSE(ui::reset_enabled(f.app(), "   "));
}

TEST_F(ResetScreen, TheLoginIsSentTrimmedAndAFailureStaysUntilTheNewAnswer)
{
    ASSERT_TRUE(f.fill("reset-login", " bob "));
    f.press(ui::Key::Enter);
    ASSERT_EQ(requests(), 1u);
    EXPECT_EQ(f.fakes.net->sent<net::command::PasswordReset>()[0].login, "bob");
    EXPECT_EQ(f.app().account.reset_form->login, " bob ");

    // The test plays the server's answer itself: no longer busy, and a failure as the result.
    // Clearing auth_busy is what lets the second click send.
    f.app().account.auth_busy = false;
    f.app().account.reset_form->result
        = app::ResetOutcome { app::ResetOutcomeKind::Failed, "Too many reset requests." };
    f.frame();
    ASSERT_TRUE(f.click("Send reset link"));
    EXPECT_EQ(requests(), 2u);
    f.frame();
    EXPECT_TRUE(f.shows("Too many reset requests."));
    EXPECT_TRUE(f.shows("Sending\u2026"));
}

TEST_F(ResetScreen, AfterSentOnlyTheNoteAndTheWayBack)
{
    f.app().account.reset_form->result = app::ResetOutcome { app::ResetOutcomeKind::Sent, {} };
    f.frame();
    EXPECT_TRUE(f.shows("If the account has an email address, a reset link is on its way. It works once, for one hour."));
    EXPECT_FALSE(f.shows("Send reset link"));
    ASSERT_TRUE(f.click("Back to login"));
    EXPECT_FALSE(f.app().account.reset_form);
    f.frame();
    EXPECT_TRUE(f.shows("Sign in to your conversations"));
}

TEST_F(ResetScreen, BackToLoginWhileBusyLeavesTheSignInButtonBusy)
{
    // The forms share auth_busy and leaving the reset screen does not clear it, so the sign-in
    // button takes over the busy state.
    f.app().account.auth_busy = true;
    f.frame();
    ASSERT_TRUE(f.click("Back to login"));
    f.frame();
    EXPECT_TRUE(f.shows("Signing in\u2026"));
}

}
}

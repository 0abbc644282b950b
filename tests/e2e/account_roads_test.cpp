// The roads of the other signed-out screens: signing up with a username
// that is taken and then a free one, choosing a username for an account
// that has none, and asking for a password-reset link.

#include "e2e/client.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Walks complete signed-out journeys in a client window against the test service that the fixture
// provides as service. Each test builds its own Client, waits for the sign-in card through
// at_sign_in, then alternates input with run_until, which keeps the client running until a
// condition holds. Results are checked twice, in the text on screen and in the App's account
// state, because a state change shows only once a frame has drawn it. ASSERT guards the steps that
// later ones depend on, EXPECT the outcomes.
class AccountRoads : public test_support::TestServiceFixture { };

// Waits for two things: the attempt to restore a session must be over, and the card must be drawn.
// A failed ASSERT_TRUE ends only this helper, not the calling test.
void at_sign_in(Client& client)
{
    ASSERT_TRUE(client.run_until([&] { return !client.app().account.restoring_session && client.shows("Sign in"); }));
}

TEST_F(AccountRoads, SignUpWithATakenThenAFreeUsernameAndTheTerms)
{
    // Tall enough for the whole sign-up card.
    Client nina(service, { .size = { 1180, 1100 } });
    at_sign_in(nina);
    ASSERT_TRUE(nina.click("Sign up"));
    ASSERT_TRUE(nina.run_until([&] { return nina.shows("Create your Moravine account"); }));

    ASSERT_TRUE(nina.fill("sign-up-name", "Nina Berg"));
    // Enter moves the focus on to the username, so the text typed next needs no field id.
    nina.press(ui::Key::Enter);
    nina.type("alice");
    ASSERT_TRUE(nina.run_until([&] { return nina.app().account.sign_up_username_hint != "Checking\u2026"; }));
    EXPECT_FALSE(nina.app().account.sign_up_username_hint_ok);
    auto taken = *nina.app().account.sign_up_username_hint;
    // The wait ended on App state, so a frame is needed to draw the hint before shows looks for
    // it.
    nina.frame();
    EXPECT_TRUE(nina.shows(taken));

    // The field still holds "alice"; it is emptied so that the next name is not mixed with it.
    nina.app().account.sign_up_form.username.clear();
    // The leading @ is typed on purpose: the account must end up as "nina_b", without it.
    ASSERT_TRUE(nina.fill("sign-up-username", "@nina_b"));
    ASSERT_TRUE(nina.run_until([&] { return nina.shows("Available"); }))
        << nina.app().account.sign_up_form.username << " / " << nina.app().account.sign_up_username_hint.value_or("-");

    ASSERT_TRUE(nina.fill("sign-up-password", "nina-secret"));
    nina.press(ui::Key::Enter);
    nina.type("nina-secret");
    // Without the terms the App refuses before anything is sent.
    nina.press(ui::Key::Enter);
    EXPECT_TRUE(nina.shows("Please accept the Terms of use to continue."))
        << nina.app().account.sign_up_form.name << "|" << nina.app().account.sign_up_form.username << "|"
        << nina.app().account.sign_up_form.password << "|" << nina.app().account.sign_up_form.password_confirm << "|"
        << nina.app().account.sign_up_error.value_or("-") << "|" << nina.has_focus("sign-up-confirm");
    EXPECT_FALSE(nina.app().account.auth_busy);

    ASSERT_TRUE(nina.click_id("accept-terms"));
    EXPECT_TRUE(nina.app().account.sign_up_form.accept_terms);
    ASSERT_TRUE(nina.click("Sign up"));
    // Signing up also signs in: no sign-in form is filled between the click and this wait.
    ASSERT_TRUE(nina.run_until([&] { return nina.signed_in(); }))
        << nina.app().account.sign_up_error.value_or("-") << " " << nina.app().account.sign_in_error.value_or("-")
        << " " << nina.app().account.auth_busy;
    EXPECT_EQ(nina.app().account.me->username, "nina_b");
    EXPECT_EQ(nina.app().account.me->name, "Nina Berg");
    EXPECT_FALSE(nina.app().account.show_sign_up);
    // Neither copy of the password may stay in the form once the account exists.
    EXPECT_TRUE(
        nina.app().account.sign_up_form.password.empty() && nina.app().account.sign_up_form.password_confirm.empty());
}

TEST_F(AccountRoads, AnAccountWithoutAUsernameChoosesOne)
{
    // erin has no username yet.
    Client erin(service, { .last_email = "erin@example.test" });
    // The login comes from last_email, so only the password has to be entered.
    at_sign_in(erin);
    ASSERT_TRUE(erin.fill("sign-in-password", "erin-pass"));
    erin.press(ui::Key::Enter);
    ASSERT_TRUE(erin.run_until([&] { return erin.shows("Choose a username"); }));

    ASSERT_TRUE(erin.fill("pick-username", "bob"));
    // An empty optional also differs from "Checking…", so the hint must be present too, or the
    // wait could end before the check has begun.
    ASSERT_TRUE(erin.run_until(
        [&] { return erin.app().account.username_hint && erin.app().account.username_hint != "Checking\u2026"; }));
    EXPECT_FALSE(erin.app().account.username_hint_ok);

    erin.app().account.username_input.clear();
    ASSERT_TRUE(erin.fill("pick-username", "erin_k"));
    ASSERT_TRUE(erin.run_until([&] { return erin.shows("Available"); }));
    // The button waits for the terms.
    ASSERT_TRUE(erin.click("Continue"));
    // The click succeeds as soon as the button is found; this flag tells that no save was started
    // by it.
    EXPECT_FALSE(erin.app().account.username_saving);
    ASSERT_TRUE(erin.click_id("accept-terms"));
    ASSERT_TRUE(erin.click("Continue"));
    ASSERT_TRUE(erin.run_until([&] { return erin.app().account.me->username == "erin_k"; }));
    erin.frame();
    EXPECT_FALSE(erin.shows("Choose a username"));
    // The acceptance follows the save.
    EXPECT_TRUE(erin.run_until([&] { return service.recorded_requests().body.find("accept-terms") != std::string::npos; }));
    EXPECT_FALSE(erin.app().account.username_terms_accepted);
}

TEST_F(AccountRoads, APasswordResetLinkIsAskedFor)
{
    // The spaces are deliberate: the reset form must trim them to "bob", while the sign-in field
    // keeps "  bob " as it was.
    Client bob(service, { .last_email = "  bob " });
    at_sign_in(bob);
    ASSERT_TRUE(bob.click("Forgot password?"));
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Reset password"); }));
    EXPECT_EQ(bob.app().account.reset_form->login, "bob");
    ASSERT_TRUE(bob.click("Send reset link"));
    ASSERT_TRUE(bob.run_until([&] {
        return bob.shows("If the account has an email address, a reset link is on its way. It works once, for one hour.");
    }));
    EXPECT_FALSE(bob.shows("Send reset link"));
    // The text on screen is the same whether or not an address exists, so the outbox is what
    // proves that a mail was made.
    auto outbox = service.control("GET", "/outbox");
    EXPECT_NE(outbox.body.find("password-reset"), std::string::npos) << outbox.body;

    ASSERT_TRUE(bob.click("Back to login"));
    bob.frame();
    EXPECT_TRUE(bob.shows("Sign in to your conversations"));
    EXPECT_EQ(bob.app().sign_in_login, "  bob ");
}

TEST_F(AccountRoads, TooManyResetRequestsShowTheServicesText)
{
    // With a limit of 1, the first request below is accepted and the second is refused.
    ASSERT_TRUE(service.change_settings(R"({"reset_limit":1})"));
    Client bob(service, { .last_email = "bob" });
    at_sign_in(bob);
    ASSERT_TRUE(bob.click("Forgot password?"));
    ASSERT_TRUE(bob.click("Send reset link"));
    // Leaving before the first answer has come would let the second request overlap it, so the
    // result is awaited.
    ASSERT_TRUE(bob.run_until([&] { return bob.app().account.reset_form && bob.app().account.reset_form->result; }));
    ASSERT_TRUE(bob.click("Back to login"));
    ASSERT_TRUE(bob.click("Forgot password?"));
    ASSERT_TRUE(bob.click("Send reset link"));
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Too many reset requests. Please wait a minute and try again."); }));
    EXPECT_TRUE(bob.shows("Send reset link")) << "the form stays for another try";
    EXPECT_EQ(bob.app().account.reset_form->login, "bob");
}

}
}

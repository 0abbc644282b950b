// The roads of the sign-in screen: the form with Enter, a wrong password,
// the browser sign-in through the loopback listener, and the stand-in
// failing in the ways a real service can.

#include "e2e/client.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

class SignIn : public test_support::TestServiceFixture { };

// The sign-in screen is up once the empty token store has answered.
void at_sign_in(Client& client)
{
    // Both are needed: the flag falls when the token store has answered, and the text shows that
    // the form has been drawn and can be filled.
    ASSERT_TRUE(client.run_until([&] { return !client.app().account.restoring_session && client.shows("Sign in"); }));
}

// Counts matches that do not overlap, since the search goes on behind each one: "aa" is found
// twice in "aaaa". The part must not be empty, because the position would then never move on and
// the loop would not end.
std::size_t count_of(std::string const& text, std::string_view part)
{
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
        ++n;
    return n;
}

TEST_F(SignIn, EnterInThePasswordFieldSignsIn)
{
    Client alice(service);
    at_sign_in(alice);
    ASSERT_TRUE(alice.fill("sign-in-email", "alice"));
    // Enter in the login field with no password moves on to the password.
    alice.press(ui::Key::Enter);
    // With the password still empty, Enter only moves the focus. Nothing may be sent yet, which is
    // why the busy flag must still be down.
    EXPECT_TRUE(alice.has_focus("sign-in-password"));
    EXPECT_FALSE(alice.app().account.auth_busy);
    alice.type("alice-pass");
    alice.press(ui::Key::Enter);
    // The flag is up as soon as the key press returns, before any wait. This is what keeps a
    // second press from sending a second request.
    EXPECT_TRUE(alice.app().account.auth_busy);
    ASSERT_TRUE(alice.run_until([&] { return alice.signed_in(); }));
    EXPECT_TRUE(alice.app().account.sign_in_password.empty());
    EXPECT_EQ(alice.app().config.last_email, "alice");
    EXPECT_FALSE(alice.shows("Sign in to your conversations"));
    // One sign-in reached the service.
    auto requests = service.recorded_requests();
    ASSERT_TRUE(requests.ok());
    // The quotes are part of what is counted, so only the whole path matches and a longer path
    // that merely contains it does not.
    EXPECT_EQ(count_of(requests.body, "\"/login\""), 1u);
}

TEST_F(SignIn, AWrongPasswordShowsTheServicesErrorAndKeepsTheLogin)
{
    Client bob(service, { .last_email = "bob" });
    at_sign_in(bob);
    ASSERT_TRUE(bob.fill("sign-in-password", "not-bobs"));
    bob.press(ui::Key::Enter);
    ASSERT_TRUE(bob.run_until([&] { return bob.shows("Wrong e-mail address, username or password."); }));
    EXPECT_FALSE(bob.app().account.auth_busy);
    EXPECT_EQ(bob.app().sign_in_login, "bob");
    EXPECT_FALSE(bob.app().account.token);
    // The corrected password goes through.
    bob.app().account.sign_in_password.clear();
    ASSERT_TRUE(bob.fill("sign-in-password", "bob-pass"));
    ASSERT_TRUE(bob.click("Sign in"));
    ASSERT_TRUE(bob.run_until([&] { return bob.signed_in(); }));
    // The error of the first try must not outlive the sign-in that worked.
    EXPECT_FALSE(bob.app().account.sign_in_error);
}

TEST_F(SignIn, TheBrowserSignInComesBackThroughTheLoopbackListener)
{
    // Settles beforehand whom the service signs in through the browser, as nobody is there to
    // choose an account on the provider's page.
    ASSERT_TRUE(service.change_settings(R"({"browser_login":"carol"})"));
    Client carol(service);
    at_sign_in(carol);
    ASSERT_TRUE(carol.click("Continue with Google"));
    auto opened = carol.desktop().opened();
    ASSERT_EQ(opened.size(), 1u);
    // The address ends with the port of the client's listener, which differs from run to run, so
    // only the part before it is compared.
    EXPECT_TRUE(opened[0].starts_with(service.base_url() + "/auth/google?native=loopback&port=")) << opened[0];

    // The stand-in plays the browser: the provider's page sends it back to
    // the App's listener with a token.
    auto visit = service.control("POST", "/browser", "{\"url\":" + test_support::json_quote(opened[0]) + "}");
    ASSERT_TRUE(visit.ok()) << visit.body;
    EXPECT_NE(visit.body.find("\"status\":200"), std::string::npos) << visit.body;
    EXPECT_NE(visit.body.find("Signed in"), std::string::npos) << "the listener's page";
    ASSERT_TRUE(carol.run_until([&] { return carol.signed_in(); }));
    EXPECT_EQ(carol.app().account.me->username, "carol");
    EXPECT_EQ(carol.desktop().fake.saved_tokens.size(), 1u);
}

TEST_F(SignIn, ADemoAccountCanStartSignedIn)
{
    Client bob(service);
    // The settings roads start this way instead of filling in the form, so this test shows a
    // broken shortcut by itself.
    ASSERT_TRUE(bob.sign_in_as("bob"));
    EXPECT_EQ(bob.app().account.me->username, "bob");
}

// Each way the service can fail shows a clear text and leaves the form as
// it was typed, ready to try again.
TEST_F(SignIn, FailuresShowAClearStatusAndKeepTheForm)
{
    struct Case {
        char const* name;
        char const* fault;
        // Part of the error text.
        char const* shown;
    };
    // The malformed answer has an empty expected text, which find() meets at position 0 in any
    // string. That case therefore asks only that some error is shown, while the others also check
    // its wording.
    std::vector<Case> const cases = {
        { "server error", R"({"target":"http","action":"status","status":500,"path":"/login"})", "Login failed" },
        { "server error with a message",
            R"({"target":"http","action":"status","status":503,"path":"/login","body":"{\"error\":\"Down for maintenance\"}","content_type":"application/json"})",
            "Down for maintenance" },
        { "malformed answer", R"({"target":"http","action":"malformed","path":"/login"})", "" },
        { "connection closed", R"({"target":"http","action":"close","path":"/login"})", "Could not reach the server" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // These rules carry no count, so the rule of the case before is removed first. Each case
        // also gets a new client, so no error or typed password is carried over.
        ASSERT_TRUE(service.clear_faults());
        ASSERT_TRUE(service.add_fault(c.fault).ok());
        Client dave(service, { .last_email = "dave" });
        at_sign_in(dave);
        ASSERT_TRUE(dave.fill("sign-in-password", "dave-pass"));
        dave.press(ui::Key::Enter);
        ASSERT_TRUE(dave.run_until([&] { return dave.app().account.sign_in_error.has_value(); }));
        EXPECT_NE(dave.app().account.sign_in_error->find(c.shown), std::string::npos)
            << *dave.app().account.sign_in_error;
        // The wait ends as soon as the error is in the state; one more frame puts it on the
        // screen.
        dave.frame();
        EXPECT_TRUE(dave.shows(*dave.app().account.sign_in_error));
        EXPECT_EQ(dave.app().sign_in_login, "dave");
        EXPECT_EQ(dave.app().account.sign_in_password, "dave-pass");
        EXPECT_FALSE(dave.app().account.auth_busy);
        EXPECT_TRUE(dave.shows("Sign in"));
    }
}

TEST_F(SignIn, AnUnreachableServiceIsSaidSo)
{
    Client erin(service, { .base_url = "http://127.0.0.1:1", .last_email = "erin@example.test" });
    at_sign_in(erin);
    ASSERT_TRUE(erin.fill("sign-in-password", "erin-pass"));
    erin.press(ui::Key::Enter);
    ASSERT_TRUE(erin.run_until([&] { return erin.app().account.sign_in_error.has_value(); }));
    EXPECT_TRUE(erin.app().account.sign_in_error->starts_with("Could not reach the server: "))
        << *erin.app().account.sign_in_error;
    EXPECT_EQ(erin.app().sign_in_login, "erin@example.test");
}

TEST_F(SignIn, ASlowAnswerKeepsTheFormBusyUntilItComes)
{
    // The answer is held back for 1500 ms and the checks come after about 500 ms, which leaves
    // roughly a second in which the form must still be busy.
    ASSERT_TRUE(service.add_fault(R"({"target":"http","action":"slow","delay_ms":1500,"path":"/login"})").ok());
    Client alice(service, { .last_email = "alice" });
    at_sign_in(alice);
    ASSERT_TRUE(alice.fill("sign-in-password", "alice-pass"));
    alice.press(ui::Key::Enter);
    alice.run_for(500ms);
    EXPECT_TRUE(alice.app().account.auth_busy);
    EXPECT_TRUE(alice.shows("Signing in\u2026"));
    // Pressing again while waiting sends nothing more.
    EXPECT_TRUE(alice.click("Signing in\u2026"));
    // The click above finds its button and so succeeds, but the request count after signing in
    // must still be one.
    ASSERT_TRUE(alice.run_until([&] { return alice.signed_in(); }));
    EXPECT_EQ(count_of(service.recorded_requests().body, "\"/login\""), 1u);
}

TEST_F(SignIn, ALiveSessionClosedRightAfterSignInIsOpenedAgain)
{
    // Closes the live connection before its first frame, and only once: the first attempt is lost
    // and the next one stands.
    ASSERT_TRUE(service.add_fault(R"({"target":"ws","action":"close","after_frames":0,"count":1})").ok());
    Client alice(service, { .last_email = "alice" });
    at_sign_in(alice);
    ASSERT_TRUE(alice.fill("sign-in-password", "alice-pass"));
    alice.press(ui::Key::Enter);
    // The rise of this counter shows that the connection was really lost; waiting only for the
    // sign-in could pass without the fault having been met.
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.reconnect_count > 0; }));
    EXPECT_TRUE(alice.app().account.token) << "the account stays signed in";
    ASSERT_TRUE(alice.run_until([&] { return alice.signed_in(); }));
}

TEST_F(SignIn, ARevokedStoredSessionEndsOnTheSignInScreen)
{
    ASSERT_TRUE(service.add_fault(R"({"target":"http","action":"reject_token","path":"/user/me"})").ok());
    Client alice(service, { .last_email = "alice", .stored_token = service.issue_token("alice") });
    // After a single frame the stored token is still being checked. The sign-in form must not show
    // yet, or it would flash up at each start with a stored session.
    alice.frame();
    EXPECT_TRUE(alice.app().account.restoring_session);
    EXPECT_FALSE(alice.shows("Sign in"));
    ASSERT_TRUE(alice.run_until([&] { return !alice.app().account.restoring_session && alice.shows("Sign in"); }));
    EXPECT_FALSE(alice.app().account.token);
    EXPECT_FALSE(alice.app().account.auth_busy);
    // The refused token is removed from the store exactly once, so the next start does not try it
    // again.
    EXPECT_EQ(alice.desktop().fake.token_deletions, 1);
    EXPECT_EQ(alice.app().sign_in_login, "alice");
}

}
}

// The roads of the sign-in screen: the form with Enter, a wrong password,
// the browser sign-in through the loopback listener, and the stand-in
// failing in the ways a real service can.

#include "e2e/client.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

class SignIn : public test_support::TestServiceFixture { };

TEST_F(SignIn, EnterInThePasswordFieldSignsIn)
{
    Client alice(service);
    alice.frame();
    ASSERT_TRUE(alice.run_until([&] { return !alice.app().restoring_session; }));
    ASSERT_TRUE(alice.fill("sign-in-email", "alice"));
    // Enter in the login field with no password moves on to the password.
    alice.press(ui::Key::Enter);
    EXPECT_TRUE(alice.has_focus("sign-in-password"));
    EXPECT_FALSE(alice.app().auth_busy);
    alice.type("alice-pass");
    alice.press(ui::Key::Enter);
    EXPECT_TRUE(alice.app().auth_busy);
    ASSERT_TRUE(alice.run_until([&] { return alice.signed_in(); }));
    EXPECT_TRUE(alice.app().sign_in_password.empty());
    EXPECT_EQ(alice.app().config.last_email, "alice");
    // One sign-in reached the service.
    auto requests = service.recorded_requests();
    ASSERT_TRUE(requests.ok());
    std::size_t logins = 0;
    for (std::size_t at = 0; (at = requests.body.find("\"/login\"", at)) != std::string::npos; ++at)
        ++logins;
    EXPECT_EQ(logins, 1u);
}

TEST_F(SignIn, ADemoAccountCanStartSignedIn)
{
    Client bob(service);
    ASSERT_TRUE(bob.sign_in_as("bob"));
    EXPECT_EQ(bob.app().me->username, "bob");
}

}
}

// The signed-out screens and the choose-username page.

#include "tour/tour.h"

#include "app/status.h"

#include <gtest/gtest.h>

namespace tour {
namespace {

void signed_out(app::App& app)
{
    app.restoring_session = false;
    app.auth_busy = false;
}

TEST(Tour, Restoring)
{
    shoot({ "restoring", [](app::App& app) { app.restoring_session = true; } });
}

TEST(Tour, SignIn)
{
    shoot({ "sign-in", [](app::App& app) {
               signed_out(app);
               app.sign_in_login = "alice@example.test";
           } });
    shoot({ "sign-in-error", [](app::App& app) {
               signed_out(app);
               app.sign_in_login = "alice";
               app.sign_in_password = "wrong";
               app.sign_in_error = "Invalid login or password";
           } });
    shoot({ "sign-in-busy", [](app::App& app) {
               signed_out(app);
               app.sign_in_login = "alice";
               app.sign_in_password = "alice-pass";
               app.auth_busy = true;
           } });
}

TEST(Tour, SignUp)
{
    shoot({ "sign-up", [](app::App& app) {
               signed_out(app);
               app.show_sign_up = true;
               app.sign_up_form.name = "Ann Berg";
               app.sign_up_form.username = "ann.b";
               app.sign_up_username_hint = "Available";
               app.sign_up_username_hint_ok = true;
               app.sign_up_username_checked = "ann.b";
               app.sign_up_form.password = "secret-1";
               app.sign_up_form.password_confirm = "secret-1";
               app.sign_up_form.accept_terms = true;
           } });
    shoot({ "sign-up-taken", [](app::App& app) {
               signed_out(app);
               app.show_sign_up = true;
               app.sign_up_form.name = "Ann Berg";
               app.sign_up_form.username = "alice";
               app.sign_up_username_hint = "Already taken";
               app.sign_up_username_hint_ok = false;
               app.sign_up_username_checked = "alice";
               app.sign_up_error = "Please accept the Terms of use to continue.";
           } });
}

TEST(Tour, PasswordReset)
{
    shoot({ "password-reset", [](app::App& app) {
               signed_out(app);
               app.reset_form = app::ResetForm { "alice@example.test", std::nullopt };
           } });
    shoot({ "password-reset-sent", [](app::App& app) {
               signed_out(app);
               app.reset_form = app::ResetForm { "alice", app::ResetOutcome { app::ResetOutcomeKind::Sent, {} } };
           } });
    shoot({ "password-reset-failed", [](app::App& app) {
               signed_out(app);
               app.reset_form = app::ResetForm { "alice",
                   app::ResetOutcome { app::ResetOutcomeKind::Failed, "Too many reset requests. Please wait a minute and try again." } };
           } });
}

TEST(Tour, ChooseUsername)
{
    shoot({ "choose-username", [](app::App& app) {
               demo::signed_in(app);
               app.me->username.reset();
               app.username_input = "erin";
               app.username_checked = "erin";
               app.username_hint = "Available";
               app.username_hint_ok = true;
           } });
}

TEST(Tour, StatusToastOverTheSignedInScreens)
{
    shoot({ "status-toast", [](app::App& app) {
               demo::signed_in(app);
               app.status = app::StatusToast { "Reconnected!", 1e9, app::StatusKind::Info };
           } });
}

}
}

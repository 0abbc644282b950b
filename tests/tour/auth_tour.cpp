// The signed-out screens and the choose-username page.

#include "tour/tour.h"

#include "app/status.h"

#include <gtest/gtest.h>

namespace tour {
namespace {

// Clears the two flags that would put a signed-out screen into a waiting state. Scenes call it
// first and then set what they need; called last, it would undo the busy flag of sign-in-busy.
void signed_out(app::App& app)
{
    app.account.restoring_session = false;
    app.account.auth_busy = false;
}

TEST(Tour, Restoring)
{
    // Sets the flag that signed_out clears, so that helper is not used here.
    shoot({ "restoring", [](app::App& app) { app.account.restoring_session = true; } });
}

TEST(Tour, SignIn)
{
    shoot({ "sign-in", [](app::App& app) {
               signed_out(app);
               app.sign_in_login = "alice@example.test";
           } });
    // The login is kept on the app itself, while the password and the error belong to the account.
    shoot({ "sign-in-error", [](app::App& app) {
               signed_out(app);
               app.sign_in_login = "alice";
               app.account.sign_in_password = "wrong";
               app.account.sign_in_error = "Invalid login or password";
           } });
    shoot({ "sign-in-busy", [](app::App& app) {
               signed_out(app);
               app.sign_in_login = "alice";
               app.account.sign_in_password = "alice-pass";
               // Has to follow signed_out, which resets this flag.
               app.account.auth_busy = true;
           } });
}

TEST(Tour, SignUp)
{
    // A form with nothing left to correct: the passwords match, the terms are accepted, and the
    // checked username equals the typed one, so the hint speaks of the current text.
    shoot({ "sign-up", [](app::App& app) {
               signed_out(app);
               app.account.show_sign_up = true;
               app.account.sign_up_form.name = "Ann Berg";
               app.account.sign_up_form.username = "ann.b";
               app.account.sign_up_username_hint = "Available";
               app.account.sign_up_username_hint_ok = true;
               app.account.sign_up_username_checked = "ann.b";
               app.account.sign_up_form.password = "secret-1";
               app.account.sign_up_form.password_confirm = "secret-1";
               app.account.sign_up_form.accept_terms = true;
           } });
    // The counterpart: the hint is negative for the name that was checked, and the terms are not
    // ticked, which is what the error complains about.
    shoot({ "sign-up-taken", [](app::App& app) {
               signed_out(app);
               app.account.show_sign_up = true;
               app.account.sign_up_form.name = "Ann Berg";
               app.account.sign_up_form.username = "alice";
               app.account.sign_up_username_hint = "Already taken";
               app.account.sign_up_username_hint_ok = false;
               app.account.sign_up_username_checked = "alice";
               app.account.sign_up_error = "Please accept the Terms of use to continue.";
           } });
}

TEST(Tour, PasswordReset)
{
    // An empty outcome means that no request has been answered yet, so this is the form before
    // sending.
    shoot({ "password-reset", [](app::App& app) {
               signed_out(app);
               app.account.reset_form = app::ResetForm { "alice@example.test", std::nullopt };
           } });
    shoot({ "password-reset-sent", [](app::App& app) {
               signed_out(app);
               // A Sent outcome carries no text of its own, whereas the Failed one below brings
               // the message to show.
               app.account.reset_form
                   = app::ResetForm { "alice", app::ResetOutcome { app::ResetOutcomeKind::Sent, {} } };
           } });
    shoot({ "password-reset-failed", [](app::App& app) {
               signed_out(app);
               app.account.reset_form = app::ResetForm { "alice",
                   app::ResetOutcome { app::ResetOutcomeKind::Failed,
                       "Too many reset requests. Please wait a minute and try again." } };
           } });
}

TEST(Tour, ChooseUsername)
{
    // Starts from a signed-in account and takes its username away. The order matters, because
    // account.me is dereferenced. The checked name equals the input, so the hint applies to it.
    shoot({ "choose-username", [](app::App& app) {
               demo::signed_in(app);
               app.account.me->username.reset();
               app.account.username_input = "erin";
               app.account.username_checked = "erin";
               app.account.username_hint = "Available";
               app.account.username_hint_ok = true;
           } });
}

TEST(Tour, StatusToastOverTheSignedInScreens)
{
    // The toast is set after signing in, so the shot has the signed-in screen behind it.
    shoot({ "status-toast", [](app::App& app) {
               demo::signed_in(app);
               app.status = app::StatusToast { "Reconnected!", 1e9, app::StatusKind::Info };
           } });
}

}
}

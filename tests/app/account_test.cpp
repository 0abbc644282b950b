#include "filled_account.h"
#include "session_helpers.h"

#include "app/user_text.h"

namespace app::testing {
namespace {

namespace command = net::command;

TEST(SignIn, SendsTheTrimmedLoginAndTheOriginWithoutSlashes)
{
    SessionApp s(Start::SignedOut);
    s.app->config.base_url = "https://chat.test//";
    s.app->sign_in_login = "  ann@example.test ";
    s.app->account.sign_in_password = " secret ";
    // The password keeps its outer spaces, because they may belong to it; only the login is
    // trimmed.
    s.app->account.sign_in_error = "old";
    s.app->submit_sign_in();
    auto sent = s.net().sent<command::SignIn>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].base_url, "https://chat.test");
    EXPECT_EQ(sent[0].login, "ann@example.test");
    EXPECT_EQ(sent[0].password, " secret ");
    // The origin without its slashes is also written back to the settings, unlike in the username
    // check below, which strips only the copy it sends.
    EXPECT_EQ(s.app->config.base_url, "https://chat.test");
    EXPECT_TRUE(s.app->account.auth_busy);
    EXPECT_FALSE(s.app->account.sign_in_error);
}

TEST(SignIn, SignedInStoresTheAccountForgetsThePasswordAndAsksForItsData)
{
    SessionApp s(Start::SignedOut);
    s.app->sign_in_login = " ann ";
    s.app->account.sign_in_password = "secret";
    s.app->account.show_sign_up = true;
    s.app->account.sign_up_form.password = "pw";
    records::UserInfo user;
    user.id = 12;
    user.name = "Ann";
    user.theme = "graphite";
    // The event carries the token, the user and the origin to use from now on. That origin
    // replaces the configured one, and the user's theme becomes the app's.
    s.deliver(net::event::SignedIn { "tok", user, "https://moved.test" });
    EXPECT_EQ(s.app->account.token, "tok");
    // An account's key is "db-" followed by its id, so id 12 gives "db-12".
    EXPECT_EQ(s.app->account.my_key, "db-12");
    EXPECT_TRUE(s.app->account.sign_in_password.empty());
    EXPECT_TRUE(s.app->account.sign_up_form.password.empty());
    EXPECT_FALSE(s.app->account.show_sign_up);
    EXPECT_EQ(s.app->theme, "graphite");
    EXPECT_EQ(s.desktop().saved_tokens, (std::vector<std::string> { "tok" }));
    // The last save is the one that counts here: it must hold both the trimmed login and the new
    // origin.
    auto const& saved = s.desktop().saved_configs.back();
    EXPECT_EQ(saved.last_email, "ann");
    EXPECT_EQ(saved.base_url, "https://moved.test");
    auto connects = s.net().sent<command::Connect>();
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].name, "Ann");
    EXPECT_EQ(s.net().requests<net::rest::LoadRooms>().size(), 1u);
    EXPECT_EQ(s.net().requests<net::rest::LoadContacts>().size(), 1u);
}

TEST(SignIn, AnEmptyOriginKeepsTheConfiguredOne)
{
    SessionApp s(Start::SignedOut);
    s.app->config.base_url = "https://chat.test";
    // An empty origin in the event means there is nothing to replace, so the setting must not be
    // blanked.
    s.deliver(net::event::SignedIn { "tok", records::UserInfo { 3, "Cy" }, "" });
    EXPECT_EQ(s.app->config.base_url, "https://chat.test");
}

TEST(SignIn, FailuresClearTheBusyFlags)
{
    SessionApp s(Start::SignedOut);
    s.app->account.auth_busy = s.app->account.restoring_session = true;
    s.deliver(net::event::SignInFailed { "Login failed" });
    EXPECT_FALSE(s.app->account.auth_busy || s.app->account.restoring_session);
    EXPECT_EQ(s.app->account.sign_in_error, "Login failed");

    // Both flags are raised again, since the first failure has already cleared them and the next
    // check would otherwise prove nothing.
    s.app->account.auth_busy = s.app->account.restoring_session = true;
    s.deliver(net::event::SessionRejected {});
    EXPECT_FALSE(s.app->account.auth_busy || s.app->account.restoring_session);
    // The count covers both events so far, so just one of them may delete the stored token.
    EXPECT_EQ(s.desktop().token_deletions, 1);

    s.app->account.auth_busy = true;
    s.deliver(net::event::SignUpFailed { "Taken" });
    EXPECT_FALSE(s.app->account.auth_busy);
    // A failed sign-up reports in its own field, separate from the sign-in error.
    EXPECT_EQ(s.app->account.sign_up_error, "Taken");
}

TEST(SignUp, ChecksRunInOrderAndTheFirstFailureStops)
{
    // One filled-in form and the error it must produce; no error means the form is sent.
    struct Case {
        char const* name;
        char const* username;
        char const* password;
        char const* confirm;
        bool terms;
        std::optional<std::string> error;
    };
    std::string const rule = "Only letters, digits, dot and underscore, 3\u201324 characters.";
    // Six two-byte characters are six characters.
    std::string const six_wide = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    // The first two rows break several rules at once and so fix the order: a blank name is
    // reported before a short password, and a short password before terms not accepted. The other
    // failing rows break one rule each. "@@ab" is too short because the leading signs are dropped
    // before counting, which leaves two characters.
    std::vector<Case> cases = {
        { "  ", "@@abc", "12345", "12345", false, "Enter your name." },
        { "Ann", "@@abc", "12345", "12345", false, "The password needs at least 6 characters." },
        { "Ann", "@@ab", "123456", "123456", true, rule },
        { "Ann", "a b c", "123456", "123456", true, rule },
        { "Ann", "abc", six_wide.c_str(), six_wide.c_str(), false, "Please accept the Terms of use to continue." },
        { "Ann", "abc", "123456", "123457", true, "The two passwords are not the same." },
        { "Ann", " @ann_1.x ", "123456", "123456", true, std::nullopt },
    };
    for (auto const& c : cases) {
        // A fresh session for each row, so an error or a command from an earlier row cannot leak
        // into the next.
        SessionApp s(Start::SignedOut);
        s.app->account.sign_up_form = { c.name, c.username, " a@b.test ", c.password, c.confirm, c.terms };
        s.app->submit_sign_up();
        EXPECT_EQ(s.app->account.sign_up_error, c.error) << c.name << "/" << c.username << "/" << c.password;
        auto sent = s.net().sent<command::SignUp>();
        EXPECT_EQ(sent.size(), c.error ? 0u : 1u);
        // Busy exactly when something was sent; a form stopped by a check must stay usable.
        EXPECT_EQ(s.app->account.auth_busy, !c.error);
        // Only the last row gets this far, which is why the expected values are fixed: " @ann_1.x
        // " goes out as "ann_1.x" and the address without its spaces.
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].username, "ann_1.x");
            EXPECT_EQ(sent[0].email, "a@b.test");
            EXPECT_EQ(sent[0].name, "Ann");
        }
    }
}

TEST(UsernameChecks, OneQuestionPerChangeOfTheNormalisedName)
{
    SessionApp s(Start::SignedOut);
    s.app->config.base_url = "https://chat.test/";
    auto& form = s.app->account.sign_up_form;
    form.username = "ann";
    s.app->check_signup_username();
    // The added space changes the text but not the normalised name, so no second question goes
    // out.
    form.username = "ann ";
    s.app->check_signup_username();
    auto checks = s.net().sent<command::CheckUsername>();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].base_url, "https://chat.test");
    EXPECT_EQ(s.app->config.base_url, "https://chat.test/");
    EXPECT_EQ(s.app->account.sign_up_username_hint, "Checking\u2026");
    // The hint counts as good while the answer is still awaited.
    EXPECT_TRUE(s.app->account.sign_up_username_hint_ok);

    // Emptying the field removes the hint and also forgets the name last asked about, so typing
    // "ann" again asks a second time.
    form.username = "";
    s.app->check_signup_username();
    EXPECT_FALSE(s.app->account.sign_up_username_hint);
    form.username = "ann";
    s.app->check_signup_username();
    EXPECT_EQ(s.net().sent<command::CheckUsername>().size(), 2u);

    // A name that breaks the rule is turned down locally: the hint turns bad and the number of
    // questions stays at 2.
    form.username = "a!";
    s.app->check_signup_username();
    EXPECT_FALSE(s.app->account.sign_up_username_hint_ok);
    EXPECT_EQ(s.net().sent<command::CheckUsername>().size(), 2u);
}

TEST(UsernameChecks, AnswersApplyToThePageWhoseTextTheyMatch)
{
    SessionApp s(Start::SignedOut);
    // The answer names "ann" while the field holds "@ann"; they match because the typed text is
    // normalised before comparing.
    s.app->account.sign_up_form.username = "@ann";
    // The sign-in form is shown: a sign-up answer changes nothing.
    s.deliver(net::event::UsernameAvailability { "ann", true, std::nullopt });
    EXPECT_FALSE(s.app->account.sign_up_username_hint);

    s.app->account.show_sign_up = true;
    // Without a reason from the service the hint falls back to "Already taken"; a given reason
    // takes its place, as the next answer shows.
    s.deliver(net::event::UsernameAvailability { "ann", false, std::nullopt });
    EXPECT_EQ(s.app->account.sign_up_username_hint, "Already taken");
    EXPECT_FALSE(s.app->account.sign_up_username_hint_ok);
    s.deliver(net::event::UsernameAvailability { "ann", false, "Reserved" });
    EXPECT_EQ(s.app->account.sign_up_username_hint, "Reserved");
    s.deliver(net::event::UsernameAvailability { "ann", true, std::nullopt });
    EXPECT_EQ(s.app->account.sign_up_username_hint, "Available");
    EXPECT_TRUE(s.app->account.sign_up_username_hint_ok);
}

TEST(ChooseUsername, TermsFirstThenTheRuleThenTheRequest)
{
    SessionApp s;
    // This input breaks two rules at once, the missing consent and a name of only two characters,
    // so the first hint shows which is checked first.
    s.app->account.username_input = " @bo ";
    s.app->submit_username();
    EXPECT_EQ(s.app->account.username_hint, "Accept the terms of use to continue.");
    s.app->account.username_terms_accepted = true;
    s.app->submit_username();
    EXPECT_EQ(s.app->account.username_hint, "Only letters, digits, dot and underscore, 3\u201324 characters.");
    s.app->account.username_input = "@bob";
    s.app->submit_username();
    // The flag marks a save under way; the answer below must lower it again.
    EXPECT_TRUE(s.app->account.username_saving);
    auto sent = s.net().requests<net::rest::SetUsername>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].username, "bob");

    s.deliver(net::event::UsernameSet { "bob" });
    EXPECT_FALSE(s.app->account.username_saving);
    EXPECT_TRUE(s.app->account.username_input.empty());
    EXPECT_EQ(s.app->account.me->username, "bob");
    // The consent travels as a request of its own, next to the one for the name.
    EXPECT_EQ(s.net().requests<net::rest::AcceptTerms>().size(), 1u);
    EXPECT_EQ(s.net().requests<net::rest::LoadContacts>().size(), 1u);
    EXPECT_FALSE(s.app->account.username_terms_accepted) << "the consent was for that save";

    // A failure changes the hint and marks it as bad.
    s.deliver(net::event::UsernameSetFailed { "Taken" });
    EXPECT_EQ(s.app->account.username_hint, "Taken");
    EXPECT_FALSE(s.app->account.username_hint_ok);
}

TEST(ChooseUsername, AnAnswerAfterSignOutIsIgnored)
{
    SessionApp s;
    s.app->account.me->username.reset();
    s.app->account.username_input = "bob";
    s.app->account.username_terms_accepted = true;
    s.app->submit_username();
    s.app->sign_out();
    EXPECT_FALSE(s.app->account.username_terms_accepted);
    // Counted after signing out, so the SignOut command itself is already included and only what
    // the late answer adds would show.
    auto before = s.net().commands.size();
    s.deliver(net::event::UsernameSet { "bob" });
    EXPECT_EQ(s.net().commands.size(), before) << "no AcceptTerms, no LoadContacts";
    // The handler must cope with there being no account: it may neither write to one nor bring one
    // back.
    EXPECT_FALSE(s.app->account.me);
}

TEST(PasswordReset, BlankLoginsSendNothingAndAnswersNeedTheOpenPage)
{
    SessionApp s(Start::SignedOut);
    // Called first with no reset page open at all, then with a login of blanks. Neither may send
    // anything or leave the app busy.
    s.app->request_password_reset();
    s.app->account.reset_form = ResetForm { "  " };
    s.app->request_password_reset();
    EXPECT_TRUE(s.net().commands.empty());
    EXPECT_FALSE(s.app->account.auth_busy);

    s.app->account.reset_form->login = " ann ";
    s.app->request_password_reset();
    ASSERT_EQ(s.net().sent<command::PasswordReset>().size(), 1u);
    EXPECT_EQ(s.net().sent<command::PasswordReset>()[0].login, "ann");
    // The result holds either success or an error text; the text ends up as the failure on the
    // page.
    s.deliver(net::event::PasswordResetResult { util::unexpected(std::string("No such account")) });
    EXPECT_FALSE(s.app->account.auth_busy);
    ASSERT_TRUE(s.app->account.reset_form->result);
    EXPECT_EQ(s.app->account.reset_form->result->kind, ResetOutcomeKind::Failed);
    EXPECT_EQ(s.app->account.reset_form->result->failure, "No such account");

    s.app->account.reset_form.reset();
    // A success this time, but the page was closed before it came, so the answer must not open it
    // again.
    s.deliver(net::event::PasswordResetResult { {} });
    EXPECT_FALSE(s.app->account.reset_form);
}

TEST(BrowserSignIn, TheNewestListenerWinsAndItsTokenSignsIn)
{
    SessionApp s(Start::SignedOut);
    s.frame();
    s.app->config.base_url = "https://chat.test/";
    s.app->start_browser_sign_in(s.gui());
    // Kept to show that the second start puts a new listener in place of this one instead of
    // reusing it.
    auto* first = s.desktop().browser_sign_in;
    s.app->start_browser_sign_in(s.gui());
    ASSERT_EQ(s.desktop().opened_urls.size(), 2u);
    EXPECT_EQ(s.desktop().opened_urls[1], "https://chat.test//auth/google?native=loopback&port=40123&state=5e1f");
    EXPECT_NE(first, s.desktop().browser_sign_in);
    // Waiting for the browser does not count as busy; that begins only when a token has been
    // picked up.
    EXPECT_FALSE(s.app->account.auth_busy);

    s.desktop().browser_sign_in->token = "browser-token";
    // The listener is polled by the frame: it finds the token, drops the listener and sends the
    // token on.
    s.frame();
    EXPECT_FALSE(s.app->browser_sign_in);
    EXPECT_TRUE(s.app->account.auth_busy);
    auto sent = s.net().sent<command::SignInWithToken>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].token, "browser-token");
}

TEST(BrowserSignIn, AListenerThatCannotStartSaysSo)
{
    SessionApp s(Start::SignedOut);
    s.desktop().login_listener_fails = true;
    s.app->start_browser_sign_in(s.gui());
    EXPECT_EQ(s.app->account.sign_in_error, "Could not start sign-in: address in use");
    // The browser must stay closed, since no listener would be there to receive its answer.
    EXPECT_TRUE(s.desktop().opened_urls.empty());
}

TEST(Themes, ChoiceSavesAlwaysAndTellsTheServiceOnlyWhenSignedIn)
{
    SessionApp s(Start::SignedOut);
    auto saves = s.desktop().saved_configs.size();
    // This name is not accepted as a theme, so nothing is saved for it.
    s.app->set_theme_choice(s.gui(), "neon");
    EXPECT_EQ(s.desktop().saved_configs.size(), saves);
    s.app->set_theme_choice(s.gui(), "light");
    s.app->set_theme_choice(s.gui(), "light");
    // Two saves for the same theme chosen twice: a choice is saved even when it changes nothing.
    EXPECT_EQ(s.desktop().saved_configs.size(), saves + 2);
    EXPECT_EQ(s.app->config.theme, "light");
    EXPECT_TRUE(s.net().requests<net::rest::SaveTheme>().empty());

    s.sign_in();
    s.app->set_theme_choice(s.gui(), "paper");
    // The total is still one after three calls made while signed out, so earlier choices are not
    // sent on once the user signs in.
    ASSERT_EQ(s.net().requests<net::rest::SaveTheme>().size(), 1u);
    EXPECT_EQ(s.net().requests<net::rest::SaveTheme>()[0].theme, "paper");
}

TEST(SettingsPage, FilledFreshFromTheAccount)
{
    SessionApp s;
    s.app->account.me->email = "ann@example.test";
    // The admin page is open beforehand to show that opening the settings closes it.
    s.app->account.admin_open = true;
    // Leftovers of an earlier visit: the typed confirmation for deleting the account and an old
    // message must both be gone when the page opens again.
    s.app->account.profile_form.delete_input = "typed";
    s.app->account.profile_form.message = "old";
    s.app->open_settings_page();
    EXPECT_TRUE(s.app->account.settings_open);
    EXPECT_FALSE(s.app->account.admin_open);
    EXPECT_EQ(s.app->account.profile_form.name, "Ann");
    EXPECT_EQ(s.app->account.profile_form.email, "ann@example.test");
    EXPECT_TRUE(s.app->account.profile_form.username.empty());
    EXPECT_TRUE(s.app->account.profile_form.delete_input.empty());
    EXPECT_FALSE(s.app->account.profile_form.message);
    EXPECT_TRUE(s.app->account.profile_form.filled);
}

TEST(AdminActions, EachKindSendsItsRequestOnce)
{
    SessionApp s;
    // With no action pending the call does nothing.
    s.app->run_admin_action();
    EXPECT_TRUE(s.net().commands.empty());
    s.app->account.pending_admin_action = admin_action::DeleteRoom { 4, "Four" };
    s.app->run_admin_action();
    s.app->account.pending_admin_action = admin_action::DeleteAccount { 7, "Gil" };
    s.app->run_admin_action();
    s.app->account.pending_admin_action = admin_action::SetRole { 7, "admin", "Gil" };
    s.app->run_admin_action();
    s.app->account.pending_admin_action = admin_action::Kick { 4, 7, "Gil" };
    s.app->run_admin_action();
    // Run a second time on purpose: the first run used up the pending action, so the total is 4
    // commands and not 5.
    s.app->run_admin_action();
    EXPECT_EQ(s.net().commands.size(), 4u);
    EXPECT_EQ(s.net().requests<net::rest::AdminDeleteRoom>().at(0).room_id, 4);
    EXPECT_EQ(s.net().requests<net::rest::AdminDeleteUser>().at(0).user_id, 7);
    EXPECT_EQ(s.net().requests<net::rest::AdminSetRole>().at(0).role, "admin");
    EXPECT_EQ(s.net().requests<net::rest::AdminKick>().at(0).user_id, 7);
    EXPECT_FALSE(s.app->account.pending_admin_action);
}

TEST(AccountDeletion, ThePasswordOrTheUsernameIsSentAsTyped)
{
    // What the account says about having a password, what was typed, and which of the two request
    // fields must carry it.
    struct Case {
        std::optional<bool> has_password;
        char const* typed;
        std::optional<std::string> password;
        std::optional<std::string> confirm;
    };
    // An account known to have no password confirms with its username, which is normalised: "
    // @@ann " is sent as "ann". With a password, or when that is not known, the text goes out as a
    // password with its spaces kept.
    for (auto const& c : { Case { true, " pw ", " pw ", std::nullopt }, Case { std::nullopt, "pw", "pw", std::nullopt },
             Case { false, " @@ann ", std::nullopt, "ann" } }) {
        SessionApp s;
        s.app->account.me->has_password = c.has_password;
        s.app->account.profile_form.delete_input = c.typed;
        s.app->account.profile_form.delete_error = "old";
        s.app->submit_account_deletion();
        auto sent = s.net().requests<net::rest::DeleteAccount>();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].password, c.password);
        EXPECT_EQ(sent[0].confirm, c.confirm);
        EXPECT_EQ(s.app->account.profile_form.delete_input, c.typed) << "kept for a correction";
        EXPECT_TRUE(s.app->account.profile_form.delete_error.empty());
        EXPECT_TRUE(s.app->account.profile_form.deleting);
        // Busy: a second submission is ignored.
        s.app->account.profile_form.delete_input = "again";
        s.app->submit_account_deletion();
        EXPECT_EQ(s.net().requests<net::rest::DeleteAccount>().size(), 1u);
    }
    SessionApp blank;
    // Blanks alone count as nothing typed, so no request is made.
    blank.app->account.profile_form.delete_input = "  ";
    blank.app->submit_account_deletion();
    EXPECT_TRUE(blank.net().commands.empty());
}

TEST(SignOut, ResetsEveryAccountScopedFieldAndHangsUpTheCall)
{
    SessionApp s;
    // Fills the account's fields first; without this the checks for empty ones below would pass
    // even if nothing were reset.
    fill_account_state(s);
    s.app->start_call("db-2", s.gui());
    s.server(protocol::server::CallAccepted { s.app->call->call_id });
    // The accepted call has one engine running, which gives the zero after signing out its
    // meaning.
    ASSERT_EQ(*s.calls->engines_running, 1);
    // Cleared so that the exact count below covers only what signing out sends.
    s.net().commands.clear();
    s.app->home_tab = HomeTab::Contacts;

    s.app->sign_out();

    // The hang-up is queued ahead of the SignOut, which the live session
    // lets leave before it closes: the peer is told at once.
    ASSERT_EQ(s.net().commands.size(), 2u);
    auto const* ws = std::get_if<command::Ws>(&s.net().commands[0]);
    ASSERT_TRUE(ws);
    EXPECT_TRUE(std::holds_alternative<protocol::client::CallHangup>(ws->message));
    EXPECT_TRUE(std::holds_alternative<command::SignOut>(s.net().commands[1]));
    EXPECT_EQ(*s.calls->engines_running, 0);
    EXPECT_EQ(s.desktop().token_deletions, 1);
    // The old account's messages arriving later change nothing.
    s.server(protocol::server::UserChat { "db-2", "late", "late", std::nullopt });
    EXPECT_TRUE(s.app->account.room_messages.empty());
    // Time passes and a frame runs, to show that no second SignOut was left waiting for later.
    s.clock().advance(std::chrono::seconds(1));
    s.frame();
    EXPECT_EQ(s.net().sent<command::SignOut>().size(), 1u);

    auto& app = *s.app;
    EXPECT_FALSE(app.account.token || app.account.me || app.call || app.account.joined_room || app.account.ice_servers);
    EXPECT_TRUE(app.account.my_key.empty());
    EXPECT_EQ(app.account.connection_state, ConnectionState::Offline);
    EXPECT_TRUE(app.conversation.open_chat.is_none());
    EXPECT_TRUE(app.account.rooms.empty() && app.account.room_messages.empty() && app.account.room_members.empty()
        && app.account.room_users.empty());
    EXPECT_TRUE(
        app.account.contacts.empty() && app.account.conversations.empty() && app.account.private_messages.empty());
    EXPECT_TRUE(app.account.history_fetched.empty() && app.account.messaging_blocked.empty()
        && app.account.muted_users.empty());
    EXPECT_TRUE(app.account.people_search_text.empty() && app.account.people_search_results.empty());
    EXPECT_TRUE(app.account.invite_search_results.empty());
    EXPECT_FALSE(app.account.admin_open || app.account.pending_admin_action || app.account.profile_card);
    EXPECT_TRUE(app.account.admin_users.empty());
    EXPECT_TRUE(app.account.profile_form.delete_input.empty());
    EXPECT_TRUE(app.account.room_password_input.empty() && app.account.new_room_password.empty());
    EXPECT_TRUE(app.conversation.composer_text.empty());
    EXPECT_TRUE(app.account.thumbnails_requested.empty());
    EXPECT_FALSE(app.account.presence_sent);
    // The view's own choices and the settings stay.
    EXPECT_EQ(app.home_tab, HomeTab::Contacts);
}

TEST(SignOut, SigningInAgainRightAfterAHangUpKeepsTheOrder)
{
    SessionApp s;
    s.app->start_call("db-2", s.gui());
    s.app->sign_out();
    s.app->sign_in_login = "bo";
    s.app->submit_sign_in();
    auto const& commands = s.net().commands;
    // Needed before indexing from the end: with fewer than three commands the subtraction would
    // wrap around.
    ASSERT_GE(commands.size(), 3u);
    // Counted from the end because starting the call may have queued commands of its own. The last
    // three must be the hang-up, the SignOut and the new SignIn, in that order: the hang-up needs
    // the old session, and the new sign-in must not be undone by the SignOut.
    auto const* hang_up = std::get_if<command::Ws>(&commands[commands.size() - 3]);
    ASSERT_TRUE(hang_up);
    EXPECT_TRUE(std::holds_alternative<protocol::client::CallHangup>(hang_up->message));
    EXPECT_TRUE(std::holds_alternative<command::SignOut>(commands[commands.size() - 2]));
    EXPECT_TRUE(std::holds_alternative<command::SignIn>(commands.back()));
    // Nothing more goes out later.
    s.clock().advance(std::chrono::seconds(1));
    s.frame();
    EXPECT_EQ(s.net().sent<command::SignOut>().size(), 1u);
}

TEST(SignOut, WithoutACallTheSessionEndsAtOnce)
{
    SessionApp s;
    s.app->sign_out();
    // Checked without running a frame, so the SignOut must be sent by the call itself.
    ASSERT_EQ(s.net().commands.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<command::SignOut>(s.net().commands[0]));
}

TEST(SignOut, ResultsOfTheOldAccountArrivingLaterAreDropped)
{
    SessionApp s;
    s.app->sign_out();
    // A room list, a contact list and a notice are tried in turn, since they end up in different
    // places: two lists and the status line.
    s.deliver(net::event::RoomList { { room_info(5, "Old room") } });
    records::ContactRow row;
    row.user_id = 2;
    s.deliver(net::event::ContactList { { row } });
    s.deliver(net::event::Notice { "Saved old.pdf" });
    EXPECT_TRUE(s.app->account.rooms.empty());
    EXPECT_TRUE(s.app->account.contacts.empty());
    EXPECT_FALSE(s.app->status.text);

    // The next account's own results do apply.
    s.sign_in(2, "Bo");
    s.deliver(net::event::RoomList { { room_info(6, "New room") } });
    ASSERT_EQ(s.app->account.rooms.size(), 1u);
    EXPECT_EQ(s.app->account.rooms[0].name, "New room");
}

TEST(SignOut, LiveSessionEventsApplyWhileSignedOutOnlyDuringASignIn)
{
    SessionApp s;
    s.app->sign_out();
    // What the old session still says changes nothing.
    s.deliver(net::event::Connected {});
    s.server(protocol::server::UserChat { "db-2", "late", "late", std::nullopt });
    EXPECT_EQ(s.app->account.connection_state, ConnectionState::Offline);
    EXPECT_TRUE(s.app->account.room_messages.empty());

    // A session started by a sign-in may speak before SignedIn arrives.
    s.app->sign_in_login = "bo";
    s.app->account.sign_in_password = "pw";
    s.app->submit_sign_in();
    // There is no token yet at this point; being busy with a sign-in is what lets the session's
    // events through.
    ASSERT_TRUE(s.app->account.auth_busy);
    s.deliver(net::event::Connecting {});
    EXPECT_EQ(s.app->account.connection_state, ConnectionState::Connecting);
}

TEST(SignOut, AccountDeletedEventSignsOutAndSaysSo)
{
    SessionApp s;
    s.app->account.settings_open = true;
    s.app->account.profile_form.deleting = true;
    s.deliver(net::event::AccountDeleted {});
    EXPECT_FALSE(s.app->account.token);
    EXPECT_FALSE(s.app->account.settings_open);
    EXPECT_FALSE(s.app->account.profile_form.deleting);
    // The message has to outlast the reset done by signing out, or the user would not learn why
    // the session ended.
    EXPECT_EQ(status_text(*s.app), "Your account was deleted.");
    EXPECT_EQ(s.app->status.kind, StatusKind::Info);
    // A failure arriving after the account is gone must not leave an error behind in the emptied
    // form.
    s.deliver(net::event::DeleteAccountFailed { "late" });
    EXPECT_TRUE(s.app->account.profile_form.delete_error.empty());
}

TEST(UsernameRule, LengthAndCharacterBounds)
{
    struct Case {
        std::string name;
        bool valid;
    };
    // Both bounds are inclusive: 3 and 24 characters pass, 2 and 25 do not. The name with two-byte
    // characters is within the length whether bytes or characters are counted, so it fails for its
    // characters alone.
    for (auto const& c : { Case { "abc", true }, Case { "ab", false }, Case { std::string(24, 'a'), true },
             Case { std::string(25, 'a'), false }, Case { "A.b_9", true }, Case { "a-b", false },
             Case { "\xC3\xA9t\xC3\xA9", false }, Case { "a b", false } })
        EXPECT_EQ(is_valid_username(c.name), c.valid) << c.name;
    // Only leading signs are removed after the blanks, however many there are; the one at the end
    // stays and is left to the rule to refuse.
    EXPECT_EQ(normalize_username(" \t@@ann@ "), "ann@");
}

}
}

/*
 * Sends sign-in, sign-up, username and password-reset commands to the network client and checks
 * the events it answers with. The client is started in SetUp and talks to a test service that has
 * a configured origin and an alternative one. Fault rules replace the service's answer on a chosen
 * path, often for a limited count, which forces a look-up to fail, a login to be moved or a reply
 * to be malformed. The log keeps its events for the whole test, so the tables count the answers
 * before a command and wait for one more.
 */
#include "support/net_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using nettest::NetFixture;
namespace command = net::command;
namespace event = net::event;

class SignIn : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        start_net();
    }

    // Waits for the first sign-in answer and returns its kind.
    std::string answer()
    {
        // Any of the three kinds ends the wait. Earlier events stay in the log, so this helper
        // suits a test's first answer; tests with several attempts wait on counts instead.
        log().wait_for([&](auto const&) { return log().count("SignedIn") + log().count("SignInFailed") + log().count("SignUpFailed") > 0; });
        for (auto const& kind : log().kinds())
            if (kind == "SignedIn" || kind == "SignInFailed" || kind == "SignUpFailed")
                return kind;
        // The wait ran out. No event has this name, so the caller's comparison fails and shows it.
        return "none";
    }

    // Gives the text of the first failure. A sign-in failure is looked for before a sign-up
    // failure, whichever came first.
    std::string failure_text()
    {
        if (auto const* failed = log().first<event::SignInFailed>())
            return failed->text;
        if (auto const* failed = log().first<event::SignUpFailed>())
            return failed->text;
        return "<no failure>";
    }
};

TEST_F(SignIn, WithAPassword)
{
    send(command::SignIn { service.base_url(), "alice", "alice-pass" });
    ASSERT_EQ(answer(), "SignedIn");
    auto const* signed_in = log().first<event::SignedIn>();
    EXPECT_EQ(signed_in->user.name, "Alice Example");
    EXPECT_EQ(signed_in->base_url, service.base_url());
    EXPECT_FALSE(signed_in->token.empty());
    // A password sign-in waits for the App's Connect.
    log().settle(100ms);
    EXPECT_EQ(log().count("Connecting"), 0u);
}

TEST_F(SignIn, WrongPasswordShowsTheServicesText)
{
    send(command::SignIn { service.base_url(), "alice", "nope" });
    ASSERT_EQ(answer(), "SignInFailed");
    EXPECT_EQ(failure_text(), "Wrong e-mail address, username or password.");
}

TEST_F(SignIn, TheLookupMovesAnAccountToItsServer)
{
    send(command::SignIn { service.base_url(), "frank", "frank-pass" });
    ASSERT_EQ(answer(), "SignedIn");
    // Frank's account lives on the alternative origin, and the event names the server that took
    // the login, not the one the command was sent with.
    EXPECT_EQ(log().first<event::SignedIn>()->base_url, service.alt_base_url());
}

TEST_F(SignIn, A409MovesOnceWithoutANewLookup)
{
    // The lookup fails, so the login goes to the configured origin, which
    // answers with the account's server.
    service.add_fault(R"({"target":"http","action":"status","path":"/auth/locate","status":500})");
    // The rule has no count, so a second look-up would fail as well. The move therefore has to
    // rest on the 409 answer alone.
    send(command::SignIn { service.base_url(), "frank", "frank-pass" });
    ASSERT_EQ(answer(), "SignedIn");
    EXPECT_EQ(log().first<event::SignedIn>()->base_url, service.alt_base_url());
}

TEST_F(SignIn, ASecond409GivesUp)
{
    // Doubled braces are fmt's way to write single ones. The rule answers two logins: the first is
    // sent to the alternative origin, and the login there meets the same 409. The slashes behind
    // the origin do not stop the move, or the text would be the one for a plain failed login.
    auto rule = fmt::format(R"({{"target":"http","action":"status","path":"/login","status":409,"count":2,"body":{{"base_url":"{}//"}}}})",
        service.alt_base_url());
    service.add_fault(rule);
    send(command::SignIn { service.base_url(), "alice", "alice-pass" });
    ASSERT_EQ(answer(), "SignInFailed");
    // One move is the limit, so two servers that point at each other cannot keep the client going
    // round.
    EXPECT_EQ(failure_text(), "This account's server could not be reached.");
}

TEST_F(SignIn, MovesThatAreNotAllowed)
{
    struct Case {
        char const* name;
        std::string body;
        char const* text;
    };
    // A move needs an origin with a scheme and without a path or user information, since the
    // password would go there next. When the origin is refused the login counts as failed, with
    // the reply's error text if it has one and a general text if not.
    Case const cases[] = {
        { "409 without an origin or error", R"({})", "Login failed" },
        { "409 to an origin with a path", R"({"base_url":"http://127.0.0.1:1/evil","error":"moved"})", "moved" },
        { "409 to an origin with user information", R"({"base_url":"http://x@127.0.0.1:1"})", "Login failed" },
        { "409 without a scheme", R"({"base_url":"127.0.0.1:1"})", "Login failed" },
    };
    for (auto const& c : cases) {
        service.clear_faults();
        service.add_fault(fmt::format(R"({{"target":"http","action":"status","path":"/login","status":409,"count":1,"body":{}}})", c.body));
        // Failures of earlier rows are still in the log, so the row waits for one more than there
        // were.
        auto before = log().count("SignInFailed");
        send(command::SignIn { service.base_url(), "alice", "alice-pass" });
        ASSERT_TRUE(log().wait_for_kind("SignInFailed", before + 1)) << c.name;
        EXPECT_EQ(log().all<event::SignInFailed>().back()->text, c.text) << c.name;
    }
}

TEST_F(SignIn, ALookupAnswerThatIsNotABareOriginIsIgnored)
{
    // Without its blanks the answer still has a path, so it is no bare origin. Had the client
    // followed it, the login would have gone to port 1 and failed; SignedIn at the configured
    // origin shows that it was set aside.
    service.add_fault(R"({"target":"http","action":"status","path":"/auth/locate","status":200,"body":{"base_url":"  http://127.0.0.1:1/x  "}})");
    send(command::SignIn { service.base_url(), "alice", "alice-pass" });
    ASSERT_EQ(answer(), "SignedIn");
    EXPECT_EQ(log().first<event::SignedIn>()->base_url, service.base_url());
}

TEST_F(SignIn, ALookupThatTimesOutFallsBackToTheConfiguredOrigin)
{
    service.add_fault(R"({"target":"http","action":"hang","path":"/auth/locate"})");
    auto timings = nettest::quick_timings();
    timings.lookup_timeout = 300ms;
    // A second client with the short look-up limit.
    start_net(timings);
    auto started = std::chrono::steady_clock::now();
    send(command::SignIn { service.base_url(), "alice", "alice-pass" });
    ASSERT_EQ(answer(), "SignedIn");
    // Without this check a client that skipped the look-up would pass too, as the events would be
    // the same. The 300 ms show that it waited for the limit.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_EQ(log().first<event::SignedIn>()->base_url, service.base_url());
}

TEST_F(SignIn, ATrimmedLookupAnswerIsUsed)
{
    // The origin is padded with a space in front and with a slash and a space behind. The event
    // must name it without them.
    auto rule = fmt::format(R"({{"target":"http","action":"status","path":"/auth/locate","status":200,"body":{{"base_url":" {}/ "}}}})", service.alt_base_url());
    service.add_fault(rule);
    // Frank is kept on the alt origin, which the padded answer names.
    send(command::SignIn { service.base_url(), "frank", "frank-pass" });
    ASSERT_EQ(answer(), "SignedIn");
    EXPECT_EQ(log().first<event::SignedIn>()->base_url, service.alt_base_url());
}

TEST_F(SignIn, WithAStoredTokenStartsTheLiveSession)
{
    auto token = service.issue_token("alice");
    ASSERT_FALSE(token.empty());
    send(command::SignInWithToken { service.base_url(), token });
    // Waits for Connected and not just for SignedIn: a token sign-in opens the live session by
    // itself, while a password sign-in leaves that to the Connect command.
    ASSERT_TRUE(log().wait_for_kind("Connected"));
    auto kinds = log().kinds();
    ASSERT_EQ(log().first<event::SignedIn>()->token, token);
    // The App's Connect on SignedIn does nothing: one session only.
    send(command::Connect { "Alice Example" });
    log().settle(300ms);
    EXPECT_EQ(log().count("Connected"), 1u);
    EXPECT_EQ(log().count("Connecting"), 1u);
}

TEST_F(SignIn, ARejectedTokenAndOtherTokenFailures)
{
    // A token the service does not know ends in an event of its own. The failures below happen
    // with an issued token and end as SignInFailed, so the receiver can tell a refused token from
    // other trouble.
    send(command::SignInWithToken { service.base_url(), "not-a-token" });
    ASSERT_TRUE(log().wait_for_kind("SessionRejected"));

    struct Case {
        char const* name;
        std::string rule;
        // Only the beginning is compared, because the text for a dropped connection goes on with
        // the transport's own words.
        std::string text_start;
    };
    // The rows show what counts first. A body without an id is told as an unexpected reply, even
    // when it has an error member. A body shaped like a user goes on to be judged by its status,
    // and its error text is shown if there is one, else the status line.
    Case const cases[] = {
        // A failure reply shaped like a user is not a sign-in.
        { "user-shaped 500", R"({"target":"http","action":"status","path":"/user/me","status":500,"count":1,"body":{"id":1,"name":"Alice"}})",
            "HTTP 500 Internal Server Error" },
        { "user-shaped 403 with an error", R"({"target":"http","action":"status","path":"/user/me","status":403,"count":1,"body":{"id":1,"name":"Alice","error":"Banned."}})",
            "Banned." },
        { "500 with an error member", R"({"target":"http","action":"status","path":"/user/me","status":500,"count":1,"body":{"error":"boom"}})",
            "Unexpected reply: missing field `id`" },
        // libcurl tries a request once more on a fresh connection when a
        // reused one dies before answering, so the rule drops both.
        { "connection dropped", R"({"target":"http","action":"close","path":"/user/me","count":2})", "Could not reach the server: " },
    };
    auto token = service.issue_token("alice");
    for (auto const& c : cases) {
        service.add_fault(c.rule);
        auto before = log().count("SignInFailed");
        send(command::SignInWithToken { service.base_url(), token });
        ASSERT_TRUE(log().wait_for_kind("SignInFailed", before + 1)) << c.name;
        auto text = log().all<event::SignInFailed>().back()->text;
        EXPECT_TRUE(text.starts_with(c.text_start)) << c.name << ": " << text;
    }
    // Counted over the whole test: neither the refused token nor a later failure may sign in or
    // open a live session.
    EXPECT_EQ(log().count("SignedIn"), 0u);
    EXPECT_EQ(log().count("Connecting"), 0u);
}

TEST_F(SignIn, SignUpThenSignIn)
{
    send(command::SignUp { service.base_url(), "Gina New", "gina", "gina@example.test", "gina-pass-1", "gina-pass-1", true });
    // One command does both steps. Once the account exists the client logs in by itself, so the
    // answer to a sign-up that works is SignedIn.
    ASSERT_EQ(answer(), "SignedIn");
    EXPECT_EQ(log().first<event::SignedIn>()->user.name, "Gina New");
}

TEST_F(SignIn, SignUpFailures)
{
    struct Case {
        char const* name;
        command::SignUp command;
        std::optional<std::string> fault;
        char const* kind;
        char const* text;
    };
    auto base = service.base_url();
    // The last row gets through the sign-up and fails at the login behind it. Its answer is thus a
    // SignInFailed, which is why each row names the kind it waits for.
    Case const cases[] = {
        { "terms not accepted: the field is left out", { base, "Hal", "hal", "hal@example.test", "hal-pass-1", "hal-pass-1", false }, std::nullopt,
            "SignUpFailed", "Please accept the terms of use." },
        { "taken username", { base, "Al", "alice", "al@example.test", "al-pass-12", "al-pass-12", true }, std::nullopt, "SignUpFailed",
            "That username is taken." },
        { "bare status", { base, "Ida", "ida", "ida@example.test", "ida-pass-1", "ida-pass-1", true },
            R"({"target":"http","action":"status","path":"/signup","status":503,"count":1,"body":"down"})", "SignUpFailed", "Signup failed" },
        { "created, but the login fails", { base, "Joan", "joan", "joan@example.test", "joan-pass-1", "joan-pass-1", true },
            R"({"target":"http","action":"status","path":"/login","status":401,"count":1,"body":{"error":"Not yet."}})", "SignInFailed", "Not yet." },
    };
    for (auto const& c : cases) {
        if (c.fault)
            service.add_fault(*c.fault);
        auto before = log().count(c.kind);
        send(c.command);
        ASSERT_TRUE(log().wait_for_kind(c.kind, before + 1)) << c.name;
        // A failure ends its command, so the newest event is this row's answer. It may be either
        // failure type, hence the choice below.
        auto const& last = log().events().back();
        std::string text = std::holds_alternative<event::SignUpFailed>(last) ? std::get<event::SignUpFailed>(last).text
                                                                             : std::get<event::SignInFailed>(last).text;
        EXPECT_EQ(text, c.text) << c.name;
    }
    EXPECT_EQ(log().count("SignedIn"), 0u);
}

TEST_F(SignIn, UsernameCheck)
{
    send(command::CheckUsername { service.base_url(), "alice" });
    send(command::CheckUsername { service.base_url(), "newcomer" });
    ASSERT_TRUE(log().wait_for_kind("UsernameAvailability", 2));
    // The answers can be read by index because commands are handled in the order they were sent.
    auto answers = log().all<event::UsernameAvailability>();
    EXPECT_EQ(answers[0]->username, "alice");
    EXPECT_FALSE(answers[0]->available);
    EXPECT_EQ(answers[0]->reason, "That username is taken.");
    EXPECT_EQ(answers[1]->username, "newcomer");
    EXPECT_TRUE(answers[1]->available);

    // A failing check leaves no trace.
    service.add_fault(R"({"target":"http","action":"status","path":"/users/username-available","status":500,"count":1})");
    send(command::CheckUsername { service.base_url(), "other" });
    // The reset serves as a marker: it is handled after the failing check, so its result shows
    // that the check is over. The count still being two then proves that the check posted nothing.
    send(command::PasswordReset { service.base_url(), "alice" });
    ASSERT_TRUE(log().wait_for_kind("PasswordResetResult"));
    EXPECT_EQ(log().count("UsernameAvailability"), 2u);
}

TEST_F(SignIn, PasswordReset)
{
    // fault is a rule to set before the command, and failure is the text to expect; an empty
    // failure means that the reset must succeed.
    struct Case {
        char const* name;
        std::optional<std::string> fault;
        std::optional<std::string> failure;
    };
    // An error text in a JSON reply is shown as it is, while an HTML page and a dropped connection
    // share one general text. The last rule counts two because libcurl may repeat a request once
    // when a reused connection dies.
    Case const cases[] = {
        { "204 is a success", std::nullopt, std::nullopt },
        { "429 with an error", R"({"target":"http","action":"status","path":"/password-reset","status":429,"count":1,"body":{"error":"Slow down."}})", "Slow down." },
        { "500 with an HTML page", R"({"target":"http","action":"status","path":"/password-reset","status":500,"count":1,"content_type":"text/html","body":"<html>oops</html>"})",
            "An error occurred. Please try again." },
        { "no answer", R"({"target":"http","action":"close","path":"/password-reset","count":2})", "An error occurred. Please try again." },
    };
    for (auto const& c : cases) {
        if (c.fault)
            service.add_fault(*c.fault);
        auto before = log().count("PasswordResetResult");
        send(command::PasswordReset { service.base_url(), "alice" });
        ASSERT_TRUE(log().wait_for_kind("PasswordResetResult", before + 1)) << c.name;
        auto const& outcome = log().all<event::PasswordResetResult>().back()->outcome;
        if (c.failure) {
            // Must stop the test if it fails, since error() may be read only from an outcome that
            // holds one.
            ASSERT_FALSE(outcome) << c.name;
            EXPECT_EQ(outcome.error(), *c.failure) << c.name;
        } else {
            EXPECT_TRUE(outcome) << c.name;
        }
    }
}

TEST_F(SignIn, CommandsQueuedBehindASlowSignInAreHandledInOrder)
{
    // Holds the login back for 300 ms, so the two commands behind it are already queued while it
    // runs.
    service.add_fault(R"({"target":"http","action":"slow","path":"/login","delay_ms":300,"count":1})");
    send(command::SignIn { service.base_url(), "alice", "alice-pass" });
    send(command::CheckUsername { service.base_url(), "alice" });
    send(command::Rest { net::rest::LoadRooms {} });
    // RoomList answers the last of the three commands, so by then the two before it should have
    // left their events.
    ASSERT_TRUE(log().wait_for_kind("RoomList"));
    auto kinds = log().kinds();
    ASSERT_GE(kinds.size(), 3u);
    // The username check needs no sign-in and could have been answered during the delay; SignedIn
    // in first place shows that it did not overtake.
    EXPECT_EQ(kinds[0], "SignedIn");
    // The Rest request was taken after the sign-in, so it was served.
    EXPECT_EQ(log().count("UsernameAvailability"), 1u);
}

}

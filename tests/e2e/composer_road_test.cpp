// Roads through the composer between two accounts in the same room: a
// mention picked from the box, a reply, an emoji from the picker, reactions
// given and taken back, and files and a picture pasted from the clipboard.

#include "app/png_encode.h"
#include "e2e/client.h"
#include "e2e/room_roads.h"
#include "support/x11_selection_owner.h"
#include "ui/kit/palette.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace e2e {
namespace {

class ComposerRoads : public test_support::TestServiceFixture { };

// Sends through the field as a user would. True means that the composer emptied after Enter, not
// that the message has reached the service or another client.
bool send(Client& c, std::string text)
{
    if (!c.click_id("composer-field"))
        return false;
    c.type(std::move(text));
    c.press(ui::Key::Enter);
    return c.app().conversation.composer_text.empty();
}

// Whether the painted message holding `part` shows the accent pill that
// marks a mention of the user.
bool own_mention_shown(Client& c, std::string_view part)
{
    // The palette's accent is converted to the packed form vertices carry, so the comparison below
    // is an exact match of colours.
    auto accent = ui::theme::active_palette().accent.to_vertex();
    for (auto const& t : c.screen().texts()) {
        if (t.text.find(part) == std::string::npos)
            continue;
        ui::Rect r = ui::Rect::from_min_size(t.pos, t.size);
        // The pill is recognised by its vertices: one vertex in the accent colour inside the
        // text's rectangle is enough. Anything else painted there in that colour would count too.
        for (auto const* list : c.screen().last_output().draw_lists)
            for (auto const& v : list->VtxBuffer)
                if (v.col == accent && r.contains(ui::Vec2 { v.pos.x, v.pos.y }))
                    return true;
    }
    return false;
}

TEST_F(ComposerRoads, MentionReachesTheOtherClient)
{
    Client alice(service);
    Client bob(service);
    ASSERT_TRUE(both_in_general(alice, bob));
    // Bob looks elsewhere: the mention reaches him as a notification.
    bob.screen().set_focused(false);

    ASSERT_TRUE(alice.click_id("composer-field"));
    alice.type("@bo");
    ASSERT_TRUE(alice.run_until([&] { return alice.app().conversation.mention_box.has_value(); }));
    // mention_box is App state; the extra frame lets the views paint the box before the click
    // looks for its label.
    alice.frame();
    ASSERT_TRUE(alice.click("Bob Example"));
    // The pick replaces the typed "@bo" with the full name and a trailing space, so typing "look
    // at this" next gives exactly the text in `sent`.
    EXPECT_EQ(alice.app().conversation.composer_text, "@Bob Example ");
    EXPECT_TRUE(alice.has_focus("composer-field"));
    alice.type("look at this");
    alice.press(ui::Key::Enter);
    EXPECT_EQ(alice.app().conversation.composer_text, "");

    std::string const sent = "@Bob Example look at this";
    ASSERT_TRUE(comes_into_view(bob, alice, sent, "look at this"));
    // His timeline marks the mention of him.
    ASSERT_TRUE(bob.run_until([&] { return own_mention_shown(bob, "look at this"); }));
    ASSERT_TRUE(bob.run_until([&] { return !bob.desktop().fake.toasts.empty(); }));
    EXPECT_EQ(bob.desktop().fake.toasts.back().title, "General");
    // The toast's body puts the sender's name before the text: "Alice Example: @Bob Example look
    // at this".
    EXPECT_EQ(bob.desktop().fake.toasts.back().body, "Alice Example: " + sent);
}

TEST_F(ComposerRoads, AReplyAndAnEmojiFromThePickerReachTheOtherClient)
{
    Client alice(service);
    Client bob(service);
    ASSERT_TRUE(both_in_general(alice, bob));
    ASSERT_TRUE(send(bob, "Which draft do you mean?"));
    ASSERT_TRUE(comes_into_view(alice, bob, "Which draft do you mean?"));
    // The message can be listed before it has an id, and an empty one would make the comparison
    // with the reply's target worthless.
    ASSERT_TRUE(alice.run_until([&] {
        auto const* m = find(alice, "Which draft do you mean?");
        return m && !m->id.empty();
    }));
    // Copied out instead of kept through the pointer, since later frames may change the message
    // list.
    std::string const quoted_id = find(alice, "Which draft do you mean?")->id;
    // The counterpart to the mention test: an ordinary message must have no accent vertex in its
    // rectangle, or own_mention_shown would prove nothing.
    EXPECT_FALSE(own_mention_shown(alice, "Which draft do you mean?")) << "no mention, no pill";

    // Alice answers through the message's Reply action.
    ASSERT_TRUE(hover(alice, "Which draft do you mean?"));
    ASSERT_TRUE(alice.click("Reply"));
    ASSERT_TRUE(alice.run_until([&] { return alice.shows("Replying to Bob Example"); }));
    // The panel grows to take the bar in the frame after.
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of("Emoji").has_value(); }));

    // The picker fetches the catalogue when it first opens; its search
    // has the keyboard at once.
    ASSERT_TRUE(alice.click("Emoji"));
    ASSERT_TRUE(alice.run_until([&] { return alice.app().emoji_data != nullptr; }));
    // Focus is awaited before typing, because typed text goes to the focused field and would
    // otherwise miss the search.
    ASSERT_TRUE(alice.run_until([&] { return alice.has_focus("emoji-search"); }));
    alice.type("joy");
    // The result is found by the emoji itself, which serves as the widget's label.
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of("\U0001F602").has_value(); }));
    ASSERT_TRUE(alice.click("\U0001F602"));
    EXPECT_EQ(alice.app().conversation.composer_text, "\U0001F602");
    // The newest pick stands first in the recent list.
    EXPECT_EQ(alice.app().config.recent_emoji.front(), "\U0001F602");
    EXPECT_TRUE(alice.app().account.emoji_picker_open) << "the picker stays open for more";

    // A moment later, so that the next click is no double click.
    alice.run_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(alice.click_id("composer-field"));
    EXPECT_FALSE(alice.app().account.emoji_picker_open) << "a press outside closes it";
    alice.type(" the second one");
    // The typed text starts with a space and lands after the emoji, so the insertion point was
    // kept behind it.
    EXPECT_EQ(alice.app().conversation.composer_text, "\U0001F602 the second one");
    alice.press(ui::Key::Enter);
    std::string const sent = "\U0001F602 the second one";
    ASSERT_TRUE(comes_into_view(bob, alice, sent, "the second one"));
    auto const* received = find(bob, sent);
    ASSERT_TRUE(received->reply_to);
    // The link is compared by id, not by text, so another message with the same words could not
    // pass for the quoted one.
    EXPECT_EQ(received->reply_to->id, quoted_id);
    // Sending also ends the reply on Alice's side, so her next message would not quote Bob again.
    EXPECT_FALSE(alice.app().conversation.reply_to);
}

// The test id of the chip of `emoji` under a message, as the row numbers
// its chips (reactions nobody holds are left out).
std::optional<std::string> chip_of(Client& c, std::string const& id, std::string_view emoji)
{
    for (auto const& m : c.app().account.room_messages) {
        if (m.id != id)
            continue;
        // Counts only reactions that somebody holds. With three reactions held by nobody, one user
        // and one user, the third gets index 1, not 2.
        std::size_t index = 0;
        for (auto const& r : m.reactions) {
            if (r.user_ids.empty())
                continue;
            // Tested after the empty ones are skipped, so an emoji whose last holder has left
            // yields no chip even if its entry remains.
            if (r.emoji == emoji)
                return fmt::format("reaction-{}-{}", id, index);
            ++index;
        }
    }
    // Reached for an unknown message as well as for a reaction that has no chip.
    return std::nullopt;
}

TEST_F(ComposerRoads, BothReactAndUnreactAndEachSeesTheOther)
{
    Client alice(service);
    Client bob(service);
    ASSERT_TRUE(both_in_general(alice, bob));
    ASSERT_TRUE(send(bob, "Release is out"));
    ASSERT_TRUE(comes_into_view(alice, bob, "Release is out"));
    ASSERT_TRUE(alice.run_until([&] {
        auto const* m = find(alice, "Release is out");
        return m && !m->id.empty();
    }));
    std::string const id = find(alice, "Release is out")->id;
    // Returns a copy of the holders. An empty result means either that nobody holds the emoji or
    // that the message or reaction is not in this client's list.
    auto users_of = [&](Client& c, std::string_view emoji) {
        for (auto const& m : c.app().account.room_messages) {
            if (m.id != id)
                continue;
            for (auto const& r : m.reactions)
                if (r.emoji == emoji)
                    return r.user_ids;
        }
        return std::vector<std::string> {};
    };
    using Keys = std::vector<std::string>;
    std::string const fire = "\U0001F525";
    std::string const party = "\U0001F389";
    // Clicks the chip of `emoji` once it shows.
    auto click_chip = [&](Client& c, std::string const& emoji) {
        std::optional<std::string> chip;
        if (!c.run_until([&] {
                chip = chip_of(c, id, emoji);
                return chip && c.screen().widget_of_test_id(*chip).has_value();
            }))
            return false;
        return c.click_id(*chip);
    };

    // Alice reacts through the message's React action and the quick reactions.
    ASSERT_TRUE(hover(alice, "Release is out"));
    ASSERT_TRUE(alice.click("React"));
    ASSERT_TRUE(alice.run_until([&] { return alice.screen().widget_of(fire).has_value(); }));
    ASSERT_TRUE(alice.click(fire));
    // Alice clicked, but Bob's list is checked: the reaction has to travel through the service to
    // get there.
    ASSERT_TRUE(both_until(bob, alice, [&] { return users_of(bob, fire) == Keys { "db-1" }; }));

    // Bob joins on the chip, then adds another from the picker.
    ASSERT_TRUE(click_chip(bob, fire));
    // The comparison covers the order too, so Bob, who joined later, must come after Alice.
    ASSERT_TRUE(both_until(alice, bob, [&] { return users_of(alice, fire) == Keys { "db-1", "db-2" }; }));
    ASSERT_TRUE(hover(bob, "Release is out"));
    ASSERT_TRUE(bob.click("React"));
    ASSERT_TRUE(bob.run_until([&] { return bob.screen().widget_of("More emoji").has_value(); }));
    ASSERT_TRUE(bob.click("More emoji"));
    // Both are needed before typing: the catalogue to search in, and focus on the search field to
    // receive the text.
    ASSERT_TRUE(bob.run_until([&] { return bob.app().emoji_data != nullptr && bob.has_focus("emoji-search"); }));
    bob.type("party");
    ASSERT_TRUE(bob.run_until([&] { return bob.screen().widget_of(party).has_value(); }));
    ASSERT_TRUE(bob.click(party));
    ASSERT_TRUE(both_until(alice, bob, [&] { return users_of(alice, party) == Keys { "db-2" }; }));
    EXPECT_FALSE(bob.app().account.emoji_picker_open) << "a reaction closes the picker";

    // Each takes theirs back on the chip; the other sees it go.
    ASSERT_TRUE(click_chip(alice, fire));
    // Taking back removes only one's own id: { "db-1", "db-2" } becomes { "db-2" }, and the chip
    // stays for Bob.
    ASSERT_TRUE(both_until(bob, alice, [&] { return users_of(bob, fire) == Keys { "db-2" }; }));
    ASSERT_TRUE(click_chip(bob, party));
    // Bob was the only holder, so here the list empties, and the chip is expected to go with it.
    ASSERT_TRUE(both_until(alice, bob, [&] { return users_of(alice, party).empty(); }));
    // Passes whether the reaction's entry was removed or merely left without holders, as neither
    // has a chip.
    ASSERT_TRUE(alice.run_until([&] { return !chip_of(alice, id, party); }));
}

TEST_F(ComposerRoads, PastedFilesAndAPictureAreSent)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the picture needs an X server (this test runs under Xvfb)";
    // The process id keeps test processes running at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("moravine-paste-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before anything is pasted.
        std::ofstream(dir / "notes one.txt") << "first file";
        std::ofstream(dir / "b.csv") << "a,b\n1,2\n";
    }
    // One file address per line, each ended by CR LF. The space is written as %20, so the paste
    // must decode it to find "notes one.txt" on disk.
    std::string uri_list = "file://" + (dir / "notes%20one.txt").string() + "\r\nfile://" + (dir / "b.csv").string()
        + "\r\n";
    std::optional<std::string> clipboard_text = uri_list;

    ClientOptions options;
    // Captured by reference, so resetting clipboard_text later empties the clipboard Alice's
    // window offers. The variable is declared before her client and outlives it.
    options.clipboard_text = [&] { return clipboard_text; };
    options.clipboard_picture = [] { return client::read_x11_clipboard_picture(); };
    Client alice(service, options);
    Client bob(service);
    ASSERT_TRUE(both_in_general(alice, bob));

    // Files copied in a file manager.
    ASSERT_TRUE(alice.click_id("composer-field"));
    // The key and the pasted text are both handed over before one frame, so the App meets them
    // together.
    alice.screen().key(ui::Key::V, ui::Modifiers::ctrl_only());
    alice.screen().paste(uri_list);
    alice.frame();
    ASSERT_EQ(alice.app().conversation.attachments.size(), 2u);
    EXPECT_EQ(alice.app().conversation.composer_text, "") << "the address list is not pasted as text";
    alice.press(ui::Key::Enter);
    // Looks for one message from Alice holding exactly n files, so two messages with one file each
    // would not pass for n = 2.
    auto has_files = [&](std::size_t n) {
        for (auto const& m : bob.app().account.room_messages)
            if (m.files.size() == n && m.sender_id == "db-1")
                return true;
        return false;
    };
    ASSERT_TRUE(both_until(bob, alice, [&] { return has_files(2); }));

    // A screenshot: only a picture on the X11 clipboard, owned by a real
    // selection owner.
    app::RgbaImage shot { 40, 30, std::vector<std::uint8_t>(40 * 30 * 4, 90) };
    auto png = app::encode_png(shot);
    ASSERT_TRUE(png);
    // Held in a local until the test ends, so the picture still has an owner when the paste asks
    // for it.
    auto owner = test_support::X11SelectionOwner::start({ { "image/png", *png } });
    ASSERT_TRUE(owner);
    // With text still on offer, the paste would not show that a picture alone is enough.
    clipboard_text.reset();
    // Lets the first message's uploads finish, so the second send does not overlap them.
    ASSERT_TRUE(alice.run_until([&] { return alice.app().account.pending_uploads.empty(); }));
    ASSERT_TRUE(alice.click_id("composer-field"));
    // Only the key this time, with no pasted text: the picture has to be fetched through
    // clipboard_picture.
    alice.screen().key(ui::Key::V, ui::Modifiers::ctrl_only());
    alice.frame();
    // Exactly one also shows that the two files sent before are no longer attached.
    ASSERT_EQ(alice.app().conversation.attachments.size(), 1u);
    // A pasted picture has no file name of its own, so one is made up; only its beginning is
    // checked.
    EXPECT_TRUE(net::file_name_of(alice.app().conversation.attachments[0].source).starts_with("pasted-"));
    alice.type("screenshot");
    alice.press(ui::Key::Enter);
    // The text tells this message from the earlier one with two files. A match with another type
    // returns false, so the wait would run out instead of passing.
    ASSERT_TRUE(both_until(bob, alice, [&] {
        for (auto const& m : bob.app().account.room_messages)
            if (m.text == "screenshot" && m.files.size() == 1)
                return m.files[0].mime == "image/png";
        return false;
    }));
    std::filesystem::remove_all(dir);
}

}
}

// Roads where alice moves to another conversation while the service is
// still answering for the one she left: a room answers its join after she
// opened bob's conversation and wrote to him, and two sends of files, to bob
// and to carol, upload at once. Whatever she typed or attached for one
// person reaches that person only.

#include "e2e/client.h"
#include "e2e/room_roads.h"

#include "../desktop/test_helpers.h"

#include <gtest/gtest.h>

#include <fstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

class MovingOnRoads : public test_support::TestServiceFixture { };

fs::path write_file(fs::path const& dir, std::string const& name, std::string const& bytes)
{
    auto path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Attaches through the attach sheet and the file dialog.
[[nodiscard]] bool attach(Client& c, std::vector<fs::path> paths)
{
    auto count = c.app().conversation.attachments.size() + paths.size();
    c.desktop().fake.dialog_answers = { std::move(paths) };
    c.app().account.attach_menu_open = true;
    // The sheet fades in first.
    c.run_for(300ms);
    if (!c.click("File"))
        return false;
    return c.app().conversation.attachments.size() == count;
}

app::Timeline const& with(Client& c, std::string const& peer)
{
    static app::Timeline const none;
    auto const& all = c.app().account.private_messages;
    auto found = all.find(peer);
    return found == all.end() ? none : found->second;
}

bool has_file(app::TimelineMessage const& m, std::string_view name)
{
    return std::any_of(m.files.begin(), m.files.end(), [&](auto const& f) { return f.filename == name; });
}

std::vector<app::TimelineMessage const*> with_files(app::Timeline const& timeline)
{
    std::vector<app::TimelineMessage const*> found;
    for (auto const& m : timeline) {
        if (!m.files.empty())
            found.push_back(&m);
    }
    return found;
}

[[nodiscard]] bool sign_in_all(Client& alice, Client& bob, Client& carol)
{
    return alice.sign_in_as("alice") && bob.sign_in_as("bob") && carol.sign_in_as("carol");
}

// Frames for every window until the condition holds.
bool run_all(std::vector<Client*> const& clients, std::function<bool()> const& done, std::chrono::milliseconds limit = 20s)
{
    return clients.front()->run_until([&] {
        for (std::size_t i = 1; i < clients.size(); ++i)
            clients[i]->frame();
        return done();
    }, limit);
}

// Clicks the composer's field once it stands still: a conversation's first
// frame lays the panel out before its height is known.
[[nodiscard]] bool click_composer(Client& c)
{
    return stands_still(c, [&] { return c.screen().rect_of_test_id("composer-field"); }) && c.click_id("composer-field")
        && c.has_focus("composer-field");
}

TEST_F(MovingOnRoads, ARoomThatAnswersLateDoesNotTakeTheDraftForBob)
{
    desktop::testing::TempDir dir;
    auto note = write_file(dir.path(), "for-bob.txt", "only for bob");
    Client alice(service);
    Client bob(service);
    Client carol(service);
    ASSERT_TRUE(sign_in_all(alice, bob, carol));
    ASSERT_TRUE(carol.click("General"));
    ASSERT_TRUE(carol.run_until([&] { return carol.app().account.joined_room == 1; }));

    // Alice asks for General and, before its answer is taken in, opens
    // bob's conversation.
    auto general = std::find_if(alice.app().account.rooms.begin(), alice.app().account.rooms.end(),
        [](auto const& r) { return r.id == 1; });
    ASSERT_NE(general, alice.app().account.rooms.end());
    alice.app().open_room(*general);
    alice.app().open_private_chat("db-2");
    // Answers are taken in by frames, so the room's come after both.
    ASSERT_TRUE(click_composer(alice));
    alice.type("see the note");
    ASSERT_TRUE(attach(alice, { note }));
    // The room's answers have come and gone by now.
    alice.run_for(500ms);
    EXPECT_EQ(alice.app().conversation.open_chat, app::ChatTarget::private_chat("db-2"));
    EXPECT_EQ(alice.app().conversation.composer_text, "see the note");
    ASSERT_TRUE(alice.click_id("composer-field"));
    alice.press(ui::Key::Enter);

    ASSERT_TRUE(run_all({ &bob, &alice, &carol }, [&] {
        auto const& got = with(bob, "db-1");
        return !got.empty() && got.back().text == "see the note" && has_file(got.back(), "for-bob.txt");
    }));
    run_all({ &carol, &alice, &bob }, [] { return false; }, 1s);
    for (auto const& m : carol.app().account.room_messages)
        EXPECT_FALSE(m.text == "see the note" || has_file(m, "for-bob.txt")) << "General got alice's draft for bob";
    EXPECT_NE(alice.app().account.joined_room, std::optional<std::int32_t>(1));
    EXPECT_EQ(alice.app().conversation.open_chat, app::ChatTarget::private_chat("db-2"));
}

TEST_F(MovingOnRoads, FilesForBobAndForCarolUploadingAtOnceReachOnlyTheirOwn)
{
    desktop::testing::TempDir dir;
    auto first = write_file(dir.path(), "for-bob-1.bin", std::string(200'000, 'b'));
    auto second = write_file(dir.path(), "for-bob-2.bin", std::string(200'000, 'c'));
    auto small = write_file(dir.path(), "for-carol.txt", "hi carol");
    Client alice(service);
    Client bob(service);
    Client carol(service);
    ASSERT_TRUE(sign_in_all(alice, bob, carol));
    // Bob's two files take a second each; carol's one takes longer, so
    // bob's send ends while carol's is still on its way.
    ASSERT_TRUE(service.add_fault(R"({"target":"http","action":"slow","delay_ms":1000,"method":"POST","path":"/pm/db-2/files"})").ok());
    ASSERT_TRUE(service.add_fault(R"({"target":"http","action":"slow","delay_ms":4000,"method":"POST","path":"/pm/db-3/files"})").ok());

    alice.app().open_private_chat("db-2");
    ASSERT_TRUE(attach(alice, { first, second }));
    alice.app().send_message();
    EXPECT_EQ(alice.app().uploads_in_flight(app::ChatTarget::private_chat("db-2")), 2u);

    alice.app().open_private_chat("db-3");
    alice.run_for(200ms);
    EXPECT_FALSE(alice.shows("Sending 2 files\u2026")) << "carol's composer is not held by bob's files";
    ASSERT_TRUE(alice.click_id("composer-field"));
    alice.type("hi");
    ASSERT_TRUE(attach(alice, { small }));
    ASSERT_TRUE(alice.click_id("composer-field"));
    alice.press(ui::Key::Enter);
    EXPECT_EQ(alice.app().uploads_in_flight(app::ChatTarget::private_chat("db-3")), 1u);

    ASSERT_TRUE(run_all({ &alice, &bob, &carol }, [&] {
        return alice.app().account.pending_uploads.empty() && !with(bob, "db-1").empty() && !with(carol, "db-1").empty();
    }));
    // What arrived, on both sides of each conversation; the echoes that
    // came in the meantime add nothing twice.
    run_all({ &alice, &bob, &carol }, [] { return false; }, 1s);
    for (auto* side : { &with(bob, "db-1"), &with(alice, "db-2") }) {
        auto sent = with_files(*side);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->files.size(), 2u);
        EXPECT_TRUE(has_file(*sent[0], "for-bob-1.bin") && has_file(*sent[0], "for-bob-2.bin"));
    }
    for (auto* side : { &with(carol, "db-1"), &with(alice, "db-3") }) {
        auto sent = with_files(*side);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->text, "hi");
        ASSERT_EQ(sent[0]->files.size(), 1u);
        EXPECT_TRUE(has_file(*sent[0], "for-carol.txt"));
    }
}

}
}

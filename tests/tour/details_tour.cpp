// The room details with each section (beside the room, or as the narrow
// page), the profile card, and the room, invite and contact request
// dialogs.

#include "tour/tour.h"
#include "views/details/details_fixture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace tour {
namespace {

using views_test::member;
using views_test::message;

// The upload time is the same for each file, so rows differ only by what the caller passes. The
// strings are taken by value and moved on.
records::RoomFile file(std::int32_t id, std::string name, std::string mime, std::int64_t size, std::string uploader)
{
    return views_test::room_file(id, std::move(name), std::move(mime), size, std::move(uploader), "2026-11-18T09:12:00+00:00");
}

// General (1), owned by Alice, with members, pins, files and a search.
void in_general(app::App& app)
{
    // Must come first: the lines below change rooms[0], which has to exist, and overwrite parts of
    // the demo account.
    demo::signed_in(app);
    app.account.rooms[0].owner_id = 1;
    app.account.rooms[0].is_owner = true;
    app.account.rooms[0].can_manage = true;
    app.conversation.open_chat = app::ChatTarget::room(1);
    app.account.joined_room = 1;
    // Taken from the App's own clock, so the value is comparable with later readings of that
    // clock.
    app.account.server_alive_at = app.clock().now();
    // The rows mix present and absent optional strings, and the last has a long accented name. Ids
    // matter elsewhere: muted_users names "db-6", which is Erin's id 6 with the key prefix.
    app.account.room_members = { member(1, "Alice Martin", true, "superadmin", "alice"),
        member(2, "Bob Stone", true, "admin", "bob"), member(3, "Carol Diaz", false, std::nullopt, "carol"),
        member(4, "Dave Okafor", true, std::nullopt, std::nullopt), member(6, "Erin Walsh", false, std::nullopt, std::nullopt),
        member(8, "Gustavo Fernández-Villanueva de la Cruz", true, std::nullopt, "gustavo.fernandez") };
    app.account.room_users = { records::UserData { .id = "db-2", .name = "Bob Stone" } };
    app.account.muted_users = { "db-6" };
    // The three pins cover one line with an emoji, an empty text, and a text with line breaks.
    app.account.pinned_messages = { message("p1", "Bob Stone", "Stand-up moves to 9:30 from Monday \U0001F4C5", "08:58"),
        message("p2", "Carol Diaz", "", "10:02"),
        message("p3", "Dave Okafor", "The release checklist:\n1. tag\n2. build\n3. announce to everyone who is waiting for it", "11:40") };
    // Held separately from pinned_messages, so a pin added above needs its id here too.
    app.account.pinned_ids = { "p1", "p2", "p3" };
    // Sizes run from 812 bytes to 73400320, which is 70 x 1024 x 1024. notes.txt has an empty
    // uploader, and the zip has a name too long for a narrow column.
    app.account.room_files = { file(1, "quarterly-report.pdf", "application/pdf", 482133, "Bob Stone"),
        file(2, "office-view.png", "image/png", 2400000, "Carol Diaz"), file(3, "notes.txt", "text/plain", 812, ""),
        file(4, "a-very-long-file-name-that-does-not-fit-in-the-panel-at-all.zip", "application/zip", 73400320, "Dave Okafor") };
    // All three texts are equal, so the results below belong to the word in the field and no
    // search is left unsent. A scene that changes the search has to set all three.
    app.account.history_search_text = app.account.history_search_sent = app.account.history_search_shown = "friday";
    app.account.history_search_results = { message("h1", "Bob Stone", "Agreed, Friday it is.", "16:20"),
        message("h2", "Carol Diaz", "Can we move the demo to Friday?\nThursday is full.", "15:02"),
        message("h3", "Alice Martin", "Friday \U0001F389", "Mon") };
}

// Adds "details-" to the name and runs open after in_general, so a scene can override anything set
// there. The lambda holds its own copy of open and does not depend on this parameter's lifetime.
void section(std::string name, Setup open)
{
    shoot({ "details-" + name, [open](app::App& app) {
               in_general(app);
               open(app);
           } });
}

TEST(Tour, RoomDetails)
{
    section("members", [](app::App& app) { app.account.members_open = true; });
    section("tasks-members", [](app::App& app) { app.account.tasks_open = app.account.members_open = true; });
    section("pins", [](app::App& app) { app.account.pins_open = true; });
    section("files", [](app::App& app) { app.account.files_open = true; });
    section("search", [](app::App& app) { app.account.search_open = true; });
    // in_general leaves "friday" and three hits behind, so both the texts and the results have to
    // be emptied here.
    section("search-empty", [](app::App& app) {
        app.account.search_open = true;
        app.account.history_search_text = app.account.history_search_sent = app.account.history_search_shown = "";
        app.account.history_search_results.clear();
    });
    section("files-members", [](app::App& app) { app.account.files_open = app.account.members_open = true; });
    section("all", [](app::App& app) {
        app.account.files_open = app.account.members_open = app.account.pins_open = app.account.search_open = true;
    });
    // The sections are opened with their lists cleared, which shows what they draw when there is
    // nothing to list.
    section("empty", [](app::App& app) {
        app.account.pins_open = app.account.files_open = true;
        app.account.pinned_messages.clear();
        app.account.room_files.clear();
    });
    section("members-2000", [](app::App& app) {
        app.account.members_open = true;
        // Appended to the six members already there, giving 2006 rows. Ids run from 100 to 2099,
        // clear of the fixture's 1 to 8, and every third guest, starting with the first, gets
        // true: 667 of them.
        for (int i = 0; i < 2000; ++i)
            app.account.room_members.push_back(member(100 + i, fmt::format("Guest {:04}", i), i % 3 == 0, std::nullopt, std::nullopt));
    });
}

// Builds the card state directly, without going through the App. can_message has three states, and
// the scenes below use each: true, false, and no value while the answer is not known. The username
// is left unset for the caller to fill in.
app::ProfileCard card(std::string key, std::string name, std::string role, std::optional<bool> can_message)
{
    app::ProfileCard c;
    c.key = std::move(key);
    c.name = std::move(name);
    c.role = std::move(role);
    c.anchor = { 300, 160, 334, 194 };
    c.can_message = can_message;
    return c;
}

TEST(Tour, ProfileCard)
{
    shoot({ "card-self", [](app::App& app) {
               in_general(app);
               // Opened through the App's own method, unlike the other cards. The rectangle is the
               // same 34 by 34 anchor that card() uses, so the cards are placed against the same
               // spot.
               app.open_profile_card("db-1", { 300, 160, 334, 194 }, "Alice Martin", std::nullopt, "superadmin");
           } });
    shoot({ "card-contact", [](app::App& app) {
               in_general(app);
               app.account.profile_card = card("db-2", "Bob Stone", "admin", true);
               app.account.profile_card->username = "bob";
           } });
    shoot({ "card-stranger", [](app::App& app) {
               in_general(app);
               app.account.profile_card = card("db-8", "Gustavo Fernández-Villanueva de la Cruz", "", false);
               app.account.profile_card->username = "gustavo.fernandez";
           } });
    shoot({ "card-request", [](app::App& app) {
               in_general(app);
               // Has the same empty role and false can_message as the stranger's card; what this
               // setup changes is the person and the missing username.
               app.account.profile_card = card("db-4", "Dave Okafor", "", false);
           } });
    shoot({ "card-loading", [](app::App& app) {
               in_general(app);
               // No value, as opposed to false: whether this person can be messaged is still open.
               app.account.profile_card = card("db-9", "Hana Sato", "", std::nullopt);
           } });
}

TEST(Tour, RoomDialogs)
{
    shoot({ "dialog-invite", [](app::App& app) {
               in_general(app);
               app.account.invite_open = true;
               app.account.invite_search_text = "ca";
               app.account.invite_search_sent = "ca";
               // The hits cover both optional fields set, email alone, and username alone. Carol,
               // id 3, is also among the room members that in_general sets.
               app.account.invite_search_results = { records::UserSearchHit { .id = 3, .name = "Carol Diaz", .email = "carol@example.test", .username = "carol" },
                   records::UserSearchHit { .id = 12, .name = "Cameron Wright", .email = "cameron@example.test" },
                   records::UserSearchHit { .id = 13, .name = "Catalina Montenegro-Albuquerque de Souza", .username = "catalina" } };
           } });
    shoot({ "dialog-new-room", [](app::App& app) {
               in_general(app);
               app.account.new_room_open = true;
               app.account.new_room_name = "Book club";
           } });
    shoot({ "dialog-rename", [](app::App& app) {
               in_general(app);
               // The draft carries the room id with the text, here the unchanged name of room 1.
               app.account.rename_room_text = app::RenameDraft { 1, "General" };
           } });
    shoot({ "dialog-clear", [](app::App& app) {
               in_general(app);
               app.account.clear_room_dialog = 1;
           } });
    shoot({ "dialog-room-password", [](app::App& app) {
               // Starts from the plain demo account, not in_general, so this setup does not open
               // General behind the dialog.
               demo::signed_in(app);
               app.account.password_dialog_room = 4;
           } });
    shoot({ "dialog-contact-requests", [](app::App& app) {
               demo::signed_in(app);
               // Added to the demo's contacts instead of replacing them. The row is both pending
               // and incoming, with a name long enough to strain the layout.
               app.account.contacts.push_back(records::ContactRow { .id = 21, .user_id = 9, .name = "Hana Sato with a very long name indeed", .status = "pending", .direction = "incoming" });
               app.account.contact_requests_open = true;
           } });
    shoot({ "dialog-new-room-long-name", [](app::App& app) {
               demo::signed_in(app);
               app.account.new_room_open = true;
               // One unbroken run of 10000 letters: there is no space at which the text could
               // wrap.
               app.account.new_room_name = std::string(10000, 'n');
           } });
}

}
}

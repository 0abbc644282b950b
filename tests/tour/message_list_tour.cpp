// The message list of an open conversation: a busy room (mentions, links,
// emoji, replies, edits, a deleted and a pinned message, a call, a task
// list, day separators and the unread marker), a private conversation,
// an empty room, a message being edited, a tapped message's action bar,
// the new-messages pill and the row shown while older history loads.

#include "tour/tour.h"

#include <chrono>
#include <ctime>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <tuple>

namespace tour {
namespace {

// Gives the local calendar date that many days before the run, so day(0) is today and the
// separators move with the date of the run. tm_year counts from 1900 and tm_mon from 0: 126 and 0
// give "2026-01".
std::string day(int days_ago)
{
    std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days_ago) * 86400;
    std::tm tm {};
    localtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Holds pointers without owning the text, which is fine for the string literals below. The key
// must be "db-" and a number, because busy() reads the member id out of it.
struct Person {
    char const* key;
    char const* name;
};
constexpr Person alice { "db-1", "Alice Martin" };
constexpr Person bob { "db-2", "Bob Stone" };
constexpr Person carol { "db-3", "Carol Diaz" };
constexpr Person dave { "db-4", "Dave Okafor" };

// Builds one plain message; callers set flags such as edited or deleted on the result. The number
// becomes the id, so 8 gives "m-8", and other code here refers to messages by that id.
app::TimelineMessage said(int n, Person who, std::string text, int days_ago, std::string time)
{
    app::TimelineMessage m;
    m.id = fmt::format("m-{}", n);
    m.sender_id = who.key;
    m.sender_name = who.name;
    m.text = std::move(text);
    m.day_label = day(days_ago);
    m.time_label = std::move(time);
    // Compared as a string_view so that the characters count; comparing the two char pointers
    // would compare addresses.
    m.mine = std::string_view(who.key) == alice.key;
    return m;
}

// Messages go in oldest first, from two days ago to today. Their numbers are referred to
// elsewhere: m-3 is quoted by the reply, m-7 and m-12 are pinned, and m-13 carries the unread
// marker, so renumbering means changing those too.
app::Timeline busy_room()
{
    app::Timeline t;
    t.push_back(said(1, bob, "Morning all! The build from last night is green \xE2\x9C\x85", 2, "09:12"));
    t.push_back(said(2, carol, "Nice. I'll try it on the old laptops today.", 2, "09:20"));
    t.push_back(said(3, alice, "Release notes are up: https://example.org/notes/1.4", 1, "16:02"));
    t.push_back(said(4, alice, "Shout if anything reads oddly.", 1, "16:03"));
    auto call = said(5, bob, "Call \xC2\xB7 12:40", 1, "16:30");
    call.is_call = true;
    t.push_back(call);
    t.push_back(said(6, dave, "\xF0\x9F\x8E\x89\xF0\x9F\x8E\x89\xF0\x9F\x8E\x89", 1, "17:01"));
    auto edited = said(7, carol, "The installer works on all three machines, @Bob Stone.", 0, "08:45");
    edited.edited = true;
    t.push_back(edited);
    auto reply = said(8, bob, "Great, thanks! Then we can ship on Friday.", 0, "08:52");
    // The reply carries its own copy of the quoted name and text, so they must be kept equal to
    // message 3 by hand.
    reply.reply_to = records::ReplyRef { "m-3", "Alice Martin", "Release notes are up: https://example.org/notes/1.4" };
    t.push_back(reply);
    auto gone = said(9, dave, "", 0, "09:03");
    // A deleted message stays in the timeline as an entry with an empty text.
    gone.deleted = true;
    t.push_back(gone);
    t.push_back(said(10, dave, "@Alice Martin can you pin the checklist?", 0, "09:04"));
    auto tasks = said(11, alice, "Launch checklist", 0, "09:10");
    // Points to the list with id 1 that busy() creates.
    tasks.task_list_id = 1;
    t.push_back(tasks);
    t.push_back(said(12, alice, "Pinned. Everything on it is due Thursday \xF0\x9F\x91\x8D", 0, "09:11"));
    t.push_back(said(13, carol, "On it.", 0, "09:30"));
    t.push_back(said(14, carol, "Booked the room for the demo as well.", 0, "09:31"));
    return t;
}

// Fills room 1 completely, with members, timeline, pins, tasks and marker. The state scenes call
// it first and then change single fields.
void busy(app::App& app)
{
    demo::signed_in(app);
    app.conversation.open_chat = app::ChatTarget::room(1);
    app.account.joined_room = 1;
    app.account.server_alive_at = app.clock().now();
    for (auto who : { alice, bob, carol, dave }) {
        records::MemberInfo m;
        // Drops the three characters "db-", so "db-4" becomes 4. std::stoi throws if what is left
        // does not start with a number.
        m.id = std::stoi(std::string(who.key).substr(3));
        m.name = who.name;
        app.account.room_members.push_back(m);
    }
    app.account.room_messages = busy_room();
    app.account.room_has_more = false;
    app.account.pinned_ids = { "m-12", "m-7" };
    records::TaskList list;
    list.id = 1;
    list.room_id = 1;
    list.title = "Launch checklist";
    // The same list as the tasks panel shows: one of four done.
    for (auto [id, text, status] : { std::tuple { 10, "Write the announcement", "done" },
             std::tuple { 11, "Test the installer on a clean machine", "open" }, std::tuple { 12, "Book the room", "blocked" },
             std::tuple { 13, "Slides for the demo", "open" } }) {
        records::TaskItem item;
        item.id = id;
        item.list_id = 1;
        item.text = text;
        item.status = status;
        list.items.push_back(item);
    }
    app.account.tasks.lists = { list };
    // The marker names both the chat and a message: m-13 is the first of the last two, so two
    // messages count as unread.
    app.conversation.unread_marker = app::UnreadMarker { app::ChatTarget::room(1), "m-13" };
    app.conversation.scroll_to_bottom = true;
}

TEST(Tour, MessageList)
{
    shoot({ "messages-room", busy });
    shoot({ "messages-private", [](app::App& app) {
               demo::signed_in(app);
               app.conversation.open_chat = app::ChatTarget::private_chat("db-2");
               auto t = busy_room();
               for (auto& m : t) {
                   // A private chat has two sides, so the ten messages that are not Alice's are
                   // all given to Bob. Her four keep their sender.
                   if (!m.mine) {
                       m.sender_id = bob.key;
                       m.sender_name = bob.name;
                   }
               }
               // The map key has to match the key of the open chat, or this history would belong
               // to another conversation.
               app.account.private_messages["db-2"] = std::move(t);
               app.account.history_has_more["db-2"] = false;
               app.conversation.scroll_to_bottom = true;
           } });
    shoot({ "messages-empty-room", [](app::App& app) {
               demo::signed_in(app);
               app.conversation.open_chat = app::ChatTarget::room(5);
               // No messages are set for room 5; the scene shows a joined room with nothing added
               // to its timeline.
               app.account.joined_room = 5;
           } });
}

TEST(Tour, MessageListStates)
{
    shoot({ "messages-editing", [](app::App& app) {
               busy(app);
               app.conversation.unread_marker.reset();
               // Edits one of Alice's own messages. The draft has a second line that the stored
               // text lacks, so the editor shows two lines.
               app.conversation.editing = app::EditDraft { "m-12", "Pinned. Everything on it is due Thursday\nand the demo is Friday" };
               app.conversation.edit_focus_pending = true;
           } });
    shoot({ "messages-action-bar", [](app::App& app) {
               busy(app);
               app.conversation.unread_marker.reset();
               app.conversation.selected_message = "m-13";
               app.narrow = true;
           } });
    shoot({ "messages-pill-and-loading", [](app::App& app) {
               busy(app);
               app.conversation.unread_marker.reset();
               // Read from the top of a longer history.
               app::Timeline earlier;
               // Ids m-100 to m-119 stay clear of m-1 to m-14. The day is three days back, one
               // before the oldest message of the busy room. For i = 0 the result is m-100 from
               // Carol, "number 1".
               for (int i = 0; i < 20; ++i)
                   earlier.push_back(said(100 + i, i % 2 ? bob : carol, fmt::format("An earlier message, number {}", i + 1), 3, "11:00"));
               // Put in front to keep the timeline oldest first, 34 messages in total.
               app.account.room_messages.insert(app.account.room_messages.begin(), earlier.begin(), earlier.end());
               // busy() asked for the bottom. That request is withdrawn and sticking is turned off
               // as well, so that the offset of 0 holds the view at the top, where the loading row
               // is.
               app.conversation.scroll_to_bottom = false;
               app.conversation.pending_scroll_offset = 0;
               app.conversation.stick_to_bottom = false;
               app.account.room_has_more = true;
               app.account.room_history_loading = true;
               app.conversation.new_below = app::NewBelow { app::ChatTarget::room(1), 3 };
           } });
}

}
}

/*
 * Builds numbered messages and a signed-in window that shows only the message list of room 7.
 * RoomList fills the account and conversation state before it installs the draw callback, then
 * runs three frames, so a test starts with a list that has been laid out. Tests then scroll, let
 * time pass, or change the state through app() and draw again.
 */
#pragma once

// An open room of numbered messages drawn by the message list alone, for the
// message list's tests.

#include "views/chat/message_list.h"
#include "views/view_fixture.h"

#include <fmt/format.h>

namespace views_test {

inline app::TimelineMessage message(int n, std::string sender = "db-2", std::string name = "Bob")
{
    app::TimelineMessage m;
    m.id = fmt::format("m{}", n);
    m.sender_id = sender;
    m.sender_name = name;
    m.text = fmt::format("message number {}", n);
    m.day_label = "2026-12-20";
    m.time_label = "10:00";
    // Ownership follows from the sender id alone; the name plays no part in it.
    m.mine = sender == "db-1";
    return m;
}

inline app::Timeline messages(int from, int to)
{
    // The range is half open and every number divisible by 3 is Alice's own: messages(0, 4) gives
    // m0 and m3 from her, m1 and m2 from Bob.
    app::Timeline t;
    for (int i = from; i < to; ++i)
        t.push_back(message(i, i % 3 == 0 ? "db-1" : "db-2", i % 3 == 0 ? "Alice" : "Bob"));
    return t;
}

struct RoomList {
    ViewFixture f;

    explicit RoomList(app::Timeline timeline, bool has_more = false, ui::Vec2 size = { 1180, 780 })
        : f(size)
    {
        signed_in(f.app());
        auto& app = f.app();
        app.conversation.open_chat = app::ChatTarget::room(7);
        app.account.joined_room = 7;
        app.account.room_messages = std::move(timeline);
        app.account.room_has_more = has_more;
        app.conversation.scroll_to_bottom = true;
        f.show([](app::App& a, ui::Ui& ui) { chat::message_list(a, ui, chat::InRoom::Yes); });
        f.frames(3);
    }
    app::App& app() { return f.app(); }
    bool shows(std::string_view text) { return f.screen().shows_containing(text); }
    void wheel(float dy, int frames = 1)
    {
        // The middle of the default 1180 by 780 window. With another size this point must still
        // lie over the list for the wheel to reach it.
        f.screen().move_pointer({ 590, 390 });
        for (int i = 0; i < frames; ++i) {
            f.screen().scroll({ 0, dy });
            f.frame();
        }
    }
    // Past the 1.5 s of forced following.
    void wait(double seconds)
    {
        f.screen().advance_time(seconds);
        f.frame();
    }
};

}

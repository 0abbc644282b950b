#pragma once

// Steps that the roads through a room's messages share: waiting until the
// room shows its history, finding a message, and resting the pointer on
// one so that its action bar comes up.

#include "e2e/client.h"

namespace e2e {

// In the room with its history shown: the first frames bring the unread
// marker into view before the list follows new messages again.
inline bool in_room(Client& c, std::int32_t id)
{
    return c.run_until([&] {
        auto const& app = c.app();
        return app.conversation.open_chat.room_id() == id && app.account.joined_room == id
            && !app.account.room_messages.empty() && !app.conversation.scroll_to_marker
            && app.conversation.marker_settle_frames == 0;
    });
}

inline app::TimelineMessage const* find(Client& c, std::string_view text)
{
    for (auto const& m : c.app().account.room_messages)
        if (m.text == text)
            return &m;
    return nullptr;
}

[[nodiscard]] inline bool hover(Client& c, std::string_view text)
{
    if (!c.screen().hover(text))
        return false;
    return c.run_until([&] { return c.screen().widget_of("Reply").has_value(); }, 2s);
}

}

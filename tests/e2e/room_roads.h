#pragma once

// Steps that the roads through a room's messages share: finding a message,
// waiting until the other client's message is in view, waiting for a widget
// to stand still, and resting the pointer on a message so that its action
// bar comes up.

#include "e2e/client.h"

#include <functional>
#include <optional>

namespace e2e {

inline app::TimelineMessage const* find(Client& c, std::string_view text)
{
    for (auto const& m : c.app().account.room_messages)
        if (m.text == text)
            return &m;
    return nullptr;
}

// Frames for both until the condition holds.
inline bool both_until(Client& a, Client& b, std::function<bool()> const& done)
{
    return a.run_until([&] {
        b.frame();
        return done();
    });
}

// Until the reader sees the writer's message `text` (on screen: `part` of
// it). A room with unread messages opens at its NEW MESSAGES marker, and a
// picture that comes in above can move the end out of view: a message that
// arrives while the reader is above the end waits behind the new-messages
// pill, which the reader follows.
[[nodiscard]] inline bool comes_into_view(Client& reader, Client& writer, std::string_view text, std::string_view part = {})
{
    if (part.empty())
        part = text;
    return both_until(reader, writer, [&] {
        if (find(reader, text) && reader.screen().shows_containing(part))
            return true;
        if (find(reader, text) && reader.screen().widget_of("New message"))
            (void)reader.click("New message");
        return false;
    });
}

// Until `where` gives one rectangle in two frames in a row: a widget moves
// while its panel is laid out anew (a conversation's first frame, an answer
// that adds rows above it), and a click goes where the last frame drew it.
[[nodiscard]] inline bool stands_still(Client& c, std::function<std::optional<ui::Rect>()> const& where)
{
    std::optional<ui::Rect> last;
    return c.run_until([&] {
        auto now = where();
        bool const same = now && last && *now == *last;
        last = now;
        return same;
    });
}

[[nodiscard]] inline bool hover(Client& c, std::string_view text)
{
    if (!c.screen().hover(text))
        return false;
    return c.run_until([&] { return c.screen().widget_of("Reply").has_value(); }, 2s);
}

}

#pragma once

// Steps that the roads through a room's messages share: waiting until the
// room shows its history, finding a message, and resting the pointer on
// one so that its action bar comes up.

#include "e2e/client.h"

namespace e2e {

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

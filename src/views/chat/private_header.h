#pragma once

// The top bar of a private conversation (Back, the peer's avatar, name and
// username, the voice-call button) and the room toolbar's private-messages
// button with its popup of conversations worth attention.

#include "app/app.h"
#include "ui/core/ui.h"

#include <optional>
#include <string>
#include <vector>

namespace chat {

// "@{}" with the peer's username: the open room's users by key, then the
// room's members, then the contacts by account id; sources without a
// username are passed over.
std::optional<std::string> username_line(app::App const& app, std::string const& key);

void private_header(app::App& app, ui::Ui& ui, std::string const& key);
void private_header_row(app::App& app, ui::Ui& ui, std::string const& key);
void private_header_bar(app::App& app, ui::Ui& ui, std::string const& key);

struct PmRow {
    std::string key;
    std::string name;
    bool unread { false };
};
// The conversations with unread messages or written to in this session,
// unread first, otherwise in the list's order.
std::vector<PmRow> pm_list_rows(app::App const& app);

void private_messages_popup(app::App& app, ui::Ui& ui, float button_size);
// The popup's rows; the chosen peer, if any.
std::optional<std::string> private_messages_list(app::App& app, ui::Ui& ui);
void no_messages_label(ui::Ui& ui);

}

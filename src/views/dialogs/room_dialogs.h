#pragma once

// The rules of the room dialogs (password prompt, create, rename, clear
// history). Their contents are in dialog_slots.h.

#include "net/rest/rooms.h"

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// "Create" is enabled while the trimmed name is not empty.
bool new_room_enabled(std::string_view name);
// The request a creation sends: the name trimmed, the password exactly as
// typed (none when empty), a private room for 50.
net::rest::CreateRoom new_room_request(std::string_view name, std::string const& password);

// "Save" is enabled while the trimmed name has 2 characters or more.
bool rename_valid(std::string_view name);
// The request a save sends, or none when the trimmed name is the current
// one.
std::optional<net::rest::RenameRoom> rename_request(std::int32_t room_id, std::string_view edited,
    std::string_view current);

std::string password_prompt_text(std::string_view room_name);
std::string clear_history_question(std::string_view room_name);

}

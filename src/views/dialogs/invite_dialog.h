#pragma once

// The invite dialog's rules: what a submitted text invites. The content is
// `ui::invite_dialog` (dialog_slots.h).

#include "records/people.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ui {

namespace invitee {
struct Email {
    std::string email;
};
struct Username {
    std::string username;
};
// Neither an e-mail address nor a valid username.
struct Refused { };
}
using Invitee = std::variant<invitee::Email, invitee::Username, invitee::Refused>;

// An "@" after the first character makes an e-mail address, sent as it
// is; otherwise the text without its leading "@"s must be a valid
// username.
Invitee read_invitee(std::string_view submitted);

// What a click on a search hit submits: "@" and its username, else its
// e-mail address; nothing for a hit with neither.
std::optional<std::string> hit_submission(records::UserSearchHit const& hit);

// The second text of a hit's row: "@username", else the e-mail address.
std::string hit_second_text(records::UserSearchHit const& hit);

}

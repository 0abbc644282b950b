#pragma once

// What a widget of the contacts column asks for. The widgets only fill an
// action slot while they draw; the column applies the one action left in it
// after the list, and this is the only place where one becomes a request or
// a change of the App.

#include "app/app.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace home {

namespace contact_action {
struct SendRequest {
    std::int32_t user_id { 0 };
    // The display name the notices name.
    std::string name;
    bool operator==(SendRequest const&) const = default;
};
// The ids below name the contact record (ContactRow::id), not the person.
struct Accept {
    std::int32_t contact_id { 0 };
    bool operator==(Accept const&) const = default;
};
// Declines a request, cancels one sent, or ends a contact; never confirmed.
struct Remove {
    std::int32_t contact_id { 0 };
    bool operator==(Remove const&) const = default;
};
struct OpenConversation {
    std::string name;
    // Empty leaves the conversation's role as it is.
    std::string role;
    std::optional<std::string> photo_url;
    std::int32_t user_id { 0 };
    bool operator==(OpenConversation const&) const = default;
};
struct StartNickname {
    std::int32_t contact_id { 0 };
    std::string text;
    bool operator==(StartNickname const&) const = default;
};
struct SaveNickname {
    std::int32_t contact_id { 0 };
    // As typed; trimmed when it is sent.
    std::string nickname;
    bool operator==(SaveNickname const&) const = default;
};
struct CancelNickname {
    bool operator==(CancelNickname const&) const = default;
};
struct SearchEveryone {
    bool operator==(SearchEveryone const&) const = default;
};
}

using ContactAction = std::variant<contact_action::SendRequest, contact_action::Accept, contact_action::Remove,
    contact_action::OpenConversation, contact_action::StartNickname, contact_action::SaveNickname,
    contact_action::CancelNickname, contact_action::SearchEveryone>;

// At most one action per frame: a widget that acts replaces what it holds.
using ActionSlot = std::optional<ContactAction>;

void apply_contact_action(app::App& app, ContactAction action);

}

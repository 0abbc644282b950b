#pragma once

// The small card about a person that a click on a name or an avatar opens:
// avatar with presence, name and badge, username, online state and the one
// action that fits the viewer's relation to that person, plus "Kick" for
// administrators looking at a room.

#include "app/app.h"
#include "records/people.h"
#include "ui/core/context.h"
#include "ui/core/geometry.h"
#include "ui/core/ui.h"
#include "ui/kit/icon.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace card {

enum class Presence : std::uint8_t {
    None,
    Online,
    Offline,
};

// What the card works out from the App before it draws.
struct CardFacts {
    std::int32_t account_id { 0 };
    bool is_self { false };
    std::optional<records::ContactRow> contact;
    bool may_message { false };
    bool loading { false };
    Presence presence { Presence::None };
    std::string title;
    std::optional<std::string> second_name;
    std::optional<std::string> badge;
    bool may_kick { false };
    // The room a kick is for.
    std::int32_t room_id { 0 };
};
CardFacts card_facts(app::App const& app, app::ProfileCard const& card);

namespace action {
struct Message { };
struct VoiceCall { };
struct AddContact { };
struct AcceptRequest {
    std::int32_t contact_id { 0 };
};
struct EditProfile { };
struct Kick { };
}
using CardAction = std::variant<action::Message, action::VoiceCall, action::AddContact, action::AcceptRequest,
    action::EditProfile, action::Kick>;

inline constexpr float wide_card_width = 288;
inline constexpr float default_card_height = 330;

// The card's rectangle on the screen for an anchor, with the height of the
// card's last frame: a bottom sheet when narrow, else beside the anchor.
ui::Rect card_rect(ui::Rect anchor, ui::Rect screen, bool narrow, float height);

// Draws the card while the App holds one, closes it and runs its action.
void profile_card(app::App& app, ui::Context& ctx);
ui::Rect card_window(app::App& app, ui::Context& ctx, ui::Rect place, float opacity, CardFacts const& facts,
    std::optional<CardAction>& chosen);
void card_contents(app::App& app, ui::Ui& ui, CardFacts const& facts, std::optional<CardAction>& chosen);

void name_row(ui::Ui& ui, std::string_view title, std::optional<std::string> const& badge);
void role_badge(ui::Ui& ui, std::string_view text);
void message_row(ui::Ui& ui, float width, std::optional<CardAction>& chosen);
bool icon_button(ui::Ui& ui, ui::Vec2 size, ui::icons::Icon icon);
void request_sent_pill(ui::Ui& ui, float width);
bool kick_button(ui::Ui& ui, float width);

// Carries out what was chosen (the card is closed first where it goes).
void run_card_action(app::App& app, CardAction const& chosen, CardFacts const& facts);

}

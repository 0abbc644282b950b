#pragma once

// Find people: what the App holds for the people search as the user
// types, one row per hit with its relation to the user and the buttons
// that fit it.

#include "app/app.h"
#include "ui/core/ui.h"
#include "views/home/contact_action.h"

#include <span>
#include <string>

namespace home {

void find_people(app::App& app, ui::Ui& ui, ActionSlot& slot);

// The query as searched and shown: trimmed, every leading '@' removed.
std::string clean_people_query(std::string_view typed);

enum class Relation : std::uint8_t {
    None,
    Contact,
    // The hit asked the user.
    AsksYou,
    // Any other record: a request the user sent, or an unknown status.
    Asked,
};
struct HitRelation {
    Relation relation { Relation::None };
    // The record that decides it (the first one for that person).
    records::ContactRow const* record { nullptr };
};
HitRelation relation_of(std::span<records::ContactRow const> contacts, std::int32_t user_id);

}

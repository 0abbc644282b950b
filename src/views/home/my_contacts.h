#pragma once

// My contacts: the user's contact records in three sections (requests to
// the user, contacts, requests the user sent), narrowed by the column's
// filter, with an empty state and a line for a filter that matches nothing.

#include "app/app.h"
#include "ui/core/ui.h"
#include "views/home/contact_action.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace home {

void contact_list(app::App& app, ui::Ui& ui, ActionSlot& slot);

// The filter as it is compared: trimmed, every leading '@' removed, then
// lower case.
std::string prepare_contact_filter(std::string_view typed);
// True for an empty filter, else when the nickname, the name or the
// username contains it, ignoring case.
bool contact_filter_matches(std::string_view prepared, records::ContactRow const& row);

struct ContactSections {
    std::vector<records::ContactRow const*> requests;
    // Online contacts first, otherwise in list order.
    std::vector<records::ContactRow const*> contacts;
    std::vector<records::ContactRow const*> sent;
    // Records that match the filter, also those in no section.
    std::size_t matched { 0 };
};
// The records of `rows` that match the filter, by section; a record that
// fits none is left out.
ContactSections split_contacts(std::span<records::ContactRow const> rows, std::string_view prepared);

// Copies of the pending requests to the user, in list order (the
// contact-requests dialog lists them).
std::vector<records::ContactRow> incoming_requests(std::span<records::ContactRow const> rows);

void no_contact_match(ui::Ui& ui, ActionSlot& slot);

}

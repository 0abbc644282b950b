/*
 * Lays out the contacts column and applies what its widgets ask for. The find_people flag picks
 * the highlighted segment, the text field and the list, so the three stay in step. The list writes
 * into a local slot that lives for one frame, and a filled slot is applied at the end.
 */
#include "views/home/contacts_column.h"

#include "ui/core/scroll_area.h"
#include "ui/kit/segmented.h"
#include "ui/kit/sections.h"
#include "ui/kit/text_field.h"
#include "views/home/dashboard_layout.h"
#include "views/home/find_people.h"
#include "views/home/my_contacts.h"

#include <array>

namespace home {

using namespace ui;
using icons::Icon;

void contacts_body(app::App& app, Ui& ui, ActionSlot& slot)
{
    ui.set_item_spacing_y(2);
    if (app.account.find_people)
        find_people(app, ui, slot);
    else
        contact_list(app, ui, slot);
}

void contacts_column(app::App& app, Ui& ui)
{
    ui.set_item_spacing_y(0);
    ui.add_space(4);
    kit::section_header(ui, Icon::Users, "Contacts");
    ui.add_space(14);

    std::array<kit::SegmentItem, 2> const modes { {
        { "My contacts", incoming_request_count(app.account.contacts), kit::no_icon },
        { "Find people", 0, kit::no_icon },
    } };
    // Handled before the field and list are drawn, so both follow the new mode in the same frame.
    // Segment 1 is the search, segment 0 the own contacts.
    if (auto clicked = kit::segmented(ui, modes, app.account.find_people ? 1 : 0, 36, 13)) {
        app.account.find_people = *clicked == 1;
        // Any click on the strip closes an open nickname editor unsaved.
        app.account.nickname_edit.reset();
    }
    ui.add_space(14);

    kit::TextFieldOptions field;
    field.icon = Icon::Search;
    field.height = 42;
    field.corner_radius = 12;
    if (app.account.find_people) {
        kit::text_field(
            ui, Id::make("contact-find"), app.account.people_search_text, "Name, @username or email", field);
        // Called in every frame of this mode, after the field, so it sees the text just typed.
        app.search_people();
    } else {
        kit::text_field(ui, Id::make("contact-filter"), app.account.contact_filter, "Filter your contacts", field);
    }
    ui.add_space(14);

    ActionSlot slot;
    contacts_body(app, ui, slot);
    // Applied once the list is drawn, never under its feet.
    if (slot)
        apply_contact_action(app, std::move(*slot));
}

}

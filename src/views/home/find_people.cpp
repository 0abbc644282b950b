/*
 * Draws the people search from the text and the results the App already holds. find_people cleans
 * the typed text and shows a prompt, a line saying that nobody was found, or a virtual list of
 * hits. Each hit in the list goes to hit_row, which looks up its relation in the contacts and
 * picks the badge and buttons from it. A click is not acted on here but left in the caller's
 * ActionSlot.
 */
#include "views/home/find_people.h"

#include "app/text.h"
#include "app/user_text.h"
#include "ui/core/scroll_area.h"
#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/palette.h"
#include "views/home/contact_menu.h"
#include "views/home/dashboard_layout.h"
#include "views/home/empty_state.h"
#include "views/home/person_row.h"

#include <fmt/format.h>

namespace home {

using namespace ui;
using icons::Icon;

// The trim has to come first: in "  @anna" the '@' leads only once the blanks are gone. The result
// is "anna".
std::string clean_people_query(std::string_view typed) { return app::strip_leading_at(app::trim(typed)); }

// Scans the contacts from the front and stops at the first record for the person, even if a later
// one has another status. The pointer returned leads into `contacts`, so it holds only while that
// list is unchanged.
HitRelation relation_of(std::span<records::ContactRow const> contacts, std::int32_t user_id)
{
    for (auto const& row : contacts) {
        if (row.user_id != user_id)
            continue;
        if (row.status == "accepted")
            return { Relation::Contact, &row };
        if (is_incoming_request(row))
            return { Relation::AsksYou, &row };
        return { Relation::Asked, &row };
    }
    return {};
}

namespace {

void hit_row(app::App& app, Ui& ui, records::UserSearchHit const& hit, ActionSlot& slot)
{
    auto const& p = theme::active_palette();
    auto relation = relation_of(app.account.contacts, hit.id);
    // The person borrows the photo and username of `hit` by pointer, so the hit must stay in place
    // until the row is drawn.
    Person person { .user_id = hit.id, .name = hit.name, .display_name = hit.name, .photo_url = &hit.photo_url,
        .username = &hit.username, .clickable = true, .says_no_username = relation.relation == Relation::None };
    switch (relation.relation) {
    case Relation::Contact:
        person.badge = PersonBadge { "In your contacts", p.success };
        break;
    case Relation::AsksYou:
        person.badge = PersonBadge { "Wants to connect", p.text_muted };
        break;
    case Relation::Asked:
        person.badge = PersonBadge { "Request sent", p.text_muted };
        break;
    case Relation::None:
        break;
    }

    // The message button and a click on the row both build their action here, so they open the
    // same conversation.
    auto open = [&] { return contact_action::OpenConversation { hit.name, "", hit.photo_url, hit.id }; };
    // The buttons write to a slot of their own, so that a button wins if the row reports the same
    // click. With Accept pressed, the request is accepted and no conversation opens.
    ActionSlot from_buttons;
    bool clicked = person_row(app, ui, person, [&](Ui& buttons) {
        // relation_of sets `record` together with AsksYou, so it is not null here. Accept names
        // that contact record, while a new request names the user, as there is no record yet.
        if (relation.relation == Relation::AsksYou) {
            if (row_icon_button(buttons, Icon::Check, Accent::Yes).on_hover_text("Accept").clicked)
                from_buttons = contact_action::Accept { relation.record->id };
        } else if (relation.relation == Relation::None) {
            if (row_icon_button(buttons, Icon::UserPlus, Accent::No).on_hover_text("Send contact request").clicked)
                from_buttons = contact_action::SendRequest { hit.id, hit.name };
        }
        if (row_icon_button(buttons, Icon::Message, Accent::No).on_hover_text("Send message").clicked)
            from_buttons = open();
    });
    // `slot` is shared by all rows and written only on a click, so a row without one leaves an
    // earlier row's action alone.
    if (from_buttons)
        slot = std::move(from_buttons);
    else if (clicked)
        slot = open();
}

}

void find_people(app::App& app, Ui& ui, ActionSlot& slot)
{
    auto const& p = theme::active_palette();
    std::string query = clean_people_query(app.account.people_search_text);
    auto scrolled = ScrollArea::vertical().id(ui.make_id("dash-people"));
    // Counts the cleaned query, so "@a" is one character and still shows the prompt. The test
    // comes before the results are looked at, so hits still held from a longer query do not show
    // under a short one.
    if (app::scalar_count(query) < 2) {
        scrolled.show(ui, [&](Ui& inner) {
            empty_state(inner, Icon::Search, "Find people", "Search everyone on Moravine by name, @username or email.");
        });
        return;
    }
    auto const& hits = app.account.people_search_results;
    if (hits.empty()) {
        scrolled.show(ui, [&](Ui& inner) {
            inner.add_space(6);
            label(inner, fmt::format("Nobody found for \u201C{}\u201D.", query),
                TextFormat::simple(13.5f, theme::weight::regular, p.text_muted));
        });
        return;
    }
    // Row 0 is the caption and row i shows hits[i - 1], so three hits make four rows. The count
    // and both callbacks must keep this shift.
    VirtualList(ui.make_id("dash-people"))
        .estimated_row_height(person_row_height + 2)
        .show(
            ui, hits.size() + 1,
            [&](size_t i) {
                if (i == 0)
                    return RowId { Id::make("people-caption"), 0 };
                // Keyed by the person and not by the position, so a hit keeps its row id when new
                // results move it.
                return RowId { Id::make("hit", hits[i - 1].id), 0 };
            },
            [&](Ui& row, size_t i) {
                row.set_item_spacing_y(2);
                if (i == 0) {
                    section_caption(row, "People", hits.size());
                    return;
                }
                hit_row(app, row, hits[i - 1], slot);
                row.add_space(2);
            });
}

}

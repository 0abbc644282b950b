/*
 * Draws the user's contacts as up to three captioned sections and lets a nickname be edited in
 * place. contact_list first deals with an empty list and with a filter that matches nobody.
 * Otherwise split_contacts sorts the records into lists of pointers, add_section flattens those
 * into entries, and the virtual list asks for rows by index. This is rebuilt on every call; only
 * the nickname draft is written back to the App. Other clicks are left as an action in the shared
 * ActionSlot.
 */
#include "views/home/my_contacts.h"

#include "app/text.h"
#include "app/user_text.h"
#include "ui/core/frame.h"
#include "ui/core/paint/painter.h"
#include "ui/core/popup.h"
#include "ui/core/scroll_area.h"
#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/menu_item.h"
#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "views/home/contact_menu.h"
#include "views/home/dashboard_layout.h"
#include "views/home/empty_state.h"
#include "views/home/person_row.h"

#include <fmt/format.h>

#include <algorithm>

namespace home {

using namespace ui;
using icons::Icon;

// Lowers the text once for the whole list, the form contact_filter_matches expects: " @Anna"
// becomes "anna".
std::string prepare_contact_filter(std::string_view typed) { return app::lower_case(app::strip_leading_at(app::trim(typed))); }

// One matching field is enough. The real name is searched even when the row shows a nickname, so a
// contact is found under either. An empty filter matches everybody.
bool contact_filter_matches(std::string_view prepared, records::ContactRow const& row)
{
    if (prepared.empty())
        return true;
    if (row.nickname && app::contains_lower_cased(*row.nickname, prepared))
        return true;
    if (app::contains_lower_cased(row.name, prepared))
        return true;
    return row.username && app::contains_lower_cased(*row.username, prepared);
}

// The sections hold pointers into `rows`, so they are valid only while that list stays unchanged.
// `matched` counts every row that passes the filter, also one whose status fits none of the three
// sections, so it can exceed the sum of their sizes.
ContactSections split_contacts(std::span<records::ContactRow const> rows, std::string_view prepared)
{
    using namespace std::string_view_literals;
    ContactSections sections;
    sections.contacts.reserve(rows.size());
    for (auto const& row : rows) {
        if (!contact_filter_matches(prepared, row))
            continue;
        ++sections.matched;
        std::string_view status = row.status;
        if (status == "accepted"sv)
            sections.contacts.push_back(&row);
        else if (status == "pending"sv && std::string_view(row.direction) == "incoming"sv)
            sections.requests.push_back(&row);
        else if (status == "pending"sv && std::string_view(row.direction) == "outgoing"sv)
            sections.sent.push_back(&row);
    }
    // Brings the online contacts to the front and keeps the given order within both groups. A and
    // C offline with B and D online, given as A B C D, become B D A C.
    std::stable_partition(sections.contacts.begin(), sections.contacts.end(), [](auto const* row) { return row->online; });
    return sections;
}

// Copies the records, unlike split_contacts, so the result stays valid when the contacts change
// afterwards.
std::vector<records::ContactRow> incoming_requests(std::span<records::ContactRow const> rows)
{
    std::vector<records::ContactRow> requests;
    for (auto const& row : rows) {
        if (is_incoming_request(row))
            requests.push_back(row);
    }
    return requests;
}

void no_contact_match(Ui& ui, ActionSlot& slot)
{
    auto const& p = theme::active_palette();
    ui.horizontal_wrapped([&](Ui& line) {
        label(line, "No contact matches that.", TextFormat::simple(13.5f, theme::weight::regular, p.text_muted));
        auto link = label(line, "Search everyone", TextFormat::simple(13.5f, theme::weight::semibold, p.accent_text),
            { .sense = Sense::click_only() });
        link.on_hover_cursor(Cursor::PointingHand);
        if (link.clicked)
            slot = contact_action::SearchEveryone {};
    });
}

namespace {

enum class EntryKind : std::uint8_t {
    Caption,
    Request,
    Contact,
    Sent,
};

// `kind` decides which fields count: a caption uses the text and the count and has a null `row`,
// while the other kinds use `row` alone. The row points into the App's contacts.
struct Entry {
    EntryKind kind { EntryKind::Caption };
    // The section's caption text and count, or the record.
    std::string_view caption;
    std::size_t count { 0 };
    records::ContactRow const* row { nullptr };
};

// An empty section adds nothing, not even its caption. Two requests add three entries.
void add_section(std::vector<Entry>& entries, EntryKind kind, std::string_view caption,
    std::vector<records::ContactRow const*> const& rows)
{
    if (rows.empty())
        return;
    entries.push_back({ EntryKind::Caption, caption, rows.size(), nullptr });
    for (auto const* row : rows)
        entries.push_back({ kind, {}, 0, row });
}

void request_row(app::App& app, Ui& ui, records::ContactRow const& row, ActionSlot& slot)
{
    auto const& p = theme::active_palette();
    Person person { .user_id = row.user_id, .name = row.name, .display_name = row.name, .photo_url = &row.photo_url,
        .username = &row.username, .badge = PersonBadge { "Wants to connect", p.text_muted } };
    // The result of person_row is not used, so only the buttons act here, and they can write
    // straight to `slot`.
    person_row(app, ui, person, [&](Ui& buttons) {
        if (row_icon_button(buttons, Icon::Check, Accent::Yes).on_hover_text("Accept").clicked)
            slot = contact_action::Accept { row.id };
        // Declining a request and cancelling one in sent_row are the same action, a Remove with
        // the contact record's id.
        if (row_icon_button(buttons, Icon::X, Accent::No).on_hover_text("Decline").clicked)
            slot = contact_action::Remove { row.id };
    });
}

void sent_row(app::App& app, Ui& ui, records::ContactRow const& row, ActionSlot& slot)
{
    auto const& p = theme::active_palette();
    Person person { .user_id = row.user_id, .name = row.name, .display_name = row.name, .photo_url = &row.photo_url,
        .username = &row.username, .badge = PersonBadge { "Request sent", p.text_muted } };
    person_row(app, ui, person, [&](Ui& buttons) {
        if (row_icon_button(buttons, Icon::X, Accent::No).on_hover_text("Cancel request").clicked)
            slot = contact_action::Remove { row.id };
    });
}

void contact_row(app::App& app, Ui& ui, records::ContactRow const& row, ActionSlot& slot)
{
    auto const& p = theme::active_palette();
    // The nickname, if there is one, changes only what the row displays. `name` stays the real
    // name, which is also the one passed on when the conversation is opened.
    Person person { .user_id = row.user_id, .name = row.name, .display_name = shown_nickname(row).value_or(row.name),
        .photo_url = &row.photo_url, .username = &row.username,
        .presence = row.online ? kit::Presence::Online : kit::Presence::Offline, .clickable = true,
        .says_no_username = true };
    if (row.online)
        person.badge = PersonBadge { "Online", p.success };

    // Collects what the menu chooses, so that a menu choice wins over a click reported for the row
    // in the same frame.
    ActionSlot from_row;
    bool clicked = person_row(app, ui, person, [&](Ui& buttons) {
        Response more = row_icon_button(buttons, Icon::More, Accent::No);
        more.on_hover_text("More").test_id(fmt::format("contact-more-{}", row.id));
        // The menu's open state is kept under the button's id.
        Id menu = more.id;
        if (more.clicked)
            ui.ctx().toggle_popup(menu);
        // The popup is left out of a measuring pass. The button has already taken its place in the
        // row by then.
        if (ui.ctx().is_measuring())
            return;
        PopupOptions options;
        options.gap = 4;
        options.align_right = true;
        options.width = 196;
        options.frame = kit::menu_frame();
        Popup(menu, more.rect, options).show(ui.ctx(), [&](Ui& content) { contact_menu(content, from_row, row); });
    });
    if (from_row)
        slot = std::move(from_row);
    else if (clicked)
        slot = contact_action::OpenConversation { row.name, row.role.value_or(""), row.photo_url, row.user_id };
}

// Needs `nickname_edit` to hold a draft, as it is read without a test; contact_list calls this
// only for the contact that the draft names.
void editor_row(app::App& app, Ui& ui, records::ContactRow const& row, ActionSlot& slot)
{
    // The editor works on a copy; typing is kept by writing it back.
    std::string text = app.account.nickname_edit->text;
    ActionSlot from_editor;
    ui.horizontal([&](Ui& line) {
        // Keeps the row at least as high as a plain one, so that starting an edit does not shrink
        // it.
        line.set_min_height(person_row_height);
        nickname_editor(app, line, row, text, from_editor);
    });
    // An action from the editor is passed on and the draft is left as it was. Without one the
    // typed text is stored for the next frame, except in a measuring pass, which must not change
    // the draft.
    if (from_editor)
        slot = std::move(from_editor);
    else if (!ui.ctx().is_measuring())
        app.account.nickname_edit = app::NicknameDraft { row.id, std::move(text) };
}

}

void contact_list(app::App& app, Ui& ui, ActionSlot& slot)
{
    auto scrolled = ScrollArea::vertical().id(ui.make_id("dash-contacts"));
    // Tests the whole list before the filter is applied, so "No contacts yet" never appears merely
    // because a filter matches nobody.
    if (app.account.contacts.empty()) {
        scrolled.show(ui, [&](Ui& inner) {
            empty_state(inner, Icon::Users, "No contacts yet", "Find people by name or @username and send them a request.");
            inner.vertical_centered([&](Ui& centre) {
                if (kit::primary_button(centre, Icon::Search, "Find people", 36, kit::Width::Fitted, 0).clicked)
                    slot = contact_action::SearchEveryone {};
            });
        });
        return;
    }

    // The sections, and the entries made from them, point into `app.account.contacts`, so that
    // list must not change until the rows are drawn. A row that wants a change leaves an action in
    // `slot` instead.
    auto sections = split_contacts(app.account.contacts, prepare_contact_filter(app.account.contact_filter));
    if (sections.matched == 0) {
        scrolled.show(ui, [&](Ui& inner) {
            inner.add_space(6);
            no_contact_match(inner, slot);
        });
        return;
    }

    std::vector<Entry> entries;
    // The 3 allows for one caption per section: two requests, ten contacts and one sent request
    // need 16 entries.
    entries.reserve(sections.requests.size() + sections.contacts.size() + sections.sent.size() + 3);
    // The order of these calls is the order on the screen.
    add_section(entries, EntryKind::Request, "Requests", sections.requests);
    add_section(entries, EntryKind::Contact, "Contacts", sections.contacts);
    add_section(entries, EntryKind::Sent, "Sent", sections.sent);

    auto const& editing = app.account.nickname_edit;
    VirtualList(ui.make_id("dash-contacts"))
        .estimated_row_height(person_row_height + 2)
        .show(
            ui, entries.size(),
            [&](size_t i) {
                auto const& entry = entries[i];
                if (entry.kind == EntryKind::Caption)
                    return RowId { Id::make("caption", entry.caption), 0 };
                bool edited = entry.kind == EntryKind::Contact && editing && editing->contact_id == entry.row->id;
                // The kind is part of the id, so a request that becomes a contact counts as a new
                // row. The second value is 1 while the nickname is edited, which tells the row
                // with the editor from the plain row of the same contact.
                return RowId { Id::make("contact", static_cast<int>(entry.kind), entry.row->id), edited ? 1u : 0u };
            },
            [&](Ui& row, size_t i) {
                auto const& entry = entries[i];
                row.set_item_spacing_y(2);
                switch (entry.kind) {
                case EntryKind::Caption:
                    section_caption(row, entry.caption, entry.count);
                    // Returns instead of breaking, so a caption does not get the extra space added
                    // below the other rows.
                    return;
                case EntryKind::Request:
                    request_row(app, row, *entry.row, slot);
                    break;
                case EntryKind::Contact:
                    // The same test as in the id callback above; the two must agree, or a row
                    // would be drawn in a form its id does not tell. It also meets editor_row's
                    // need for a draft.
                    if (app.account.nickname_edit && app.account.nickname_edit->contact_id == entry.row->id)
                        editor_row(app, row, *entry.row, slot);
                    else
                        contact_row(app, row, *entry.row, slot);
                    break;
                case EntryKind::Sent:
                    sent_row(app, row, *entry.row, slot);
                    break;
                }
                // This is the 2 added to the estimated row height.
                row.add_space(2);
            });
}

}

/*
 * Carries out a single contact action by visiting the variant, with one branch for each kind. Some
 * branches only send a REST request, some only change account state such as the nickname draft,
 * and saving a nickname does both. Opening a conversation fills its entry first and then opens the
 * chat under the same key.
 */
#include "views/home/contact_action.h"

#include "app/text.h"
#include "ui/core/overloaded.h"

namespace home {

namespace {

void open_conversation(app::App& app, contact_action::OpenConversation& open)
{
    std::string key = records::account_user_key(open.user_id);
    auto& entry = app.conversation_entry(key);
    entry.peer_name = std::move(open.name);
    if (!open.role.empty())
        entry.peer_role = std::move(open.role);
    // An action without a photo leaves the one already in the entry.
    if (open.photo_url)
        entry.peer_photo = std::move(open.photo_url);
    // Closing the conversation later shows the conversations.
    app.home_tab = app::HomeTab::Chats;
    // Comes last, when the entry under this key already has its name, role and photo.
    app.open_private_chat(key);
}

void search_everyone(app::App& app)
{
    // The filter goes along as typed; the search cleans it itself.
    if (!app::trim(app.account.contact_filter).empty())
        app.account.people_search_text = app.account.contact_filter;
    // Set even for a blank filter, in which case the earlier search text stays.
    app.account.find_people = true;
}

}

void apply_contact_action(app::App& app, ContactAction action)
{
    using namespace contact_action;
    std::visit(ui::Overloaded {
                   [&](SendRequest& send) {
                       app.send_rest(net::rest::RequestContactById { send.user_id, std::move(send.name) });
                   },
                   [&](Accept& accept) { app.send_rest(net::rest::AcceptContact { accept.contact_id }); },
                   [&](Remove& remove) { app.send_rest(net::rest::RemoveContact { remove.contact_id }); },
                   [&](OpenConversation& open) { open_conversation(app, open); },
                   [&](StartNickname& start) {
                       // There is one draft for the whole account, so starting here discards an
                       // edit open on another contact.
                       app.account.nickname_edit = app::NicknameDraft { start.contact_id, std::move(start.text) };
                   },
                   [&](SaveNickname& save) {
                       // The action owns its copy of the text, so closing the editor first loses
                       // nothing.
                       app.account.nickname_edit.reset();
                       // Sent trimmed, so that a text of spaces clears the
                       // nickname, as the notice then says.
                       app.send_rest(net::rest::SetContactNickname { save.contact_id, std::string(app::trim(save.nickname)) });
                   },
                   [&](CancelNickname&) { app.account.nickname_edit.reset(); },
                   [&](SearchEveryone&) { search_everyone(app); },
               },
        action);
}

}

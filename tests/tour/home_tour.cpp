// The home dashboard and the side list: with the demo data and empty, on
// each tab of the narrow form, with the account menu open, in Find people,
// beside an open room and an open private conversation, with the focus
// ring after Tab, and with the password prompt over the room list.

#include "tour/tour.h"

#include "ui/core/context.h"
#include "views/root/root.h"

#include <gtest/gtest.h>

namespace tour {
namespace {

// The email is not set, so these hits carry at most a username; passing no value gives a row with
// the name alone.
records::UserSearchHit hit(std::int32_t id, std::string name, std::optional<std::string> username)
{
    records::UserSearchHit h;
    h.id = id;
    h.name = std::move(name);
    h.username = std::move(username);
    return h;
}

TEST(Tour, Home)
{
    shoot({ "home", [](app::App& app) { demo::signed_in(app); } });
    shoot({ "home-empty", [](app::App& app) {
               demo::signed_in(app);
               // The lists are emptied after signed_in has filled them; the other order would
               // bring the demo data back. The lost connection and its reason are part of the same
               // scene.
               app.account.rooms.clear();
               app.account.conversations.clear();
               app.account.contacts.clear();
               app.account.connection_state = app::ConnectionState::Disconnected;
               app.account.disconnect_reason = "Connection lost";
           } });
}

TEST(Tour, HomeTabs)
{
    shoot({ "home-rooms-tab", [](app::App& app) {
               demo::signed_in(app);
               app.home_tab = app::HomeTab::Rooms;
           } });
    shoot({ "home-contacts-tab", [](app::App& app) {
               demo::signed_in(app);
               app.home_tab = app::HomeTab::Contacts;
           } });
}

TEST(Tour, HomeAccountMenu)
{
    shoot({ "home-account-menu", [](app::App& app) { demo::signed_in(app); },
        [](app::App& app, ui::Ui& ui) {
            // Opened before the root is drawn, so the menu can appear in the same frame. The id
            // has to be the one the root view uses for its account menu. A scene with its own draw
            // function calls draw_root itself.
            ui.ctx().open_popup(ui::Id::make("account-menu"));
            ui::draw_root(app, ui);
        } });
}

TEST(Tour, HomeFindPeople)
{
    shoot({ "home-find-people", [](app::App& app) {
               demo::signed_in(app);
               app.home_tab = app::HomeTab::Contacts;
               app.account.find_people = true;
               // The typed text keeps its "@" while the sent text is without it: "@an" goes with
               // "an". The results are put in directly and are not filtered by the query, which is
               // why Bob Stone can be among them.
               app.account.people_search_text = "@an";
               app.account.people_search_sent = "an";
               app.account.people_search_results = { hit(2, "Bob Stone", "bob"), hit(4, "Dave Okafor", std::nullopt),
                   hit(7, "Frank Li", "frank"), hit(21, "Anna Berg", "anna"), hit(22, "Daniel Novak", std::nullopt) };
           } });
    shoot({ "home-contacts-filter", [](app::App& app) {
               demo::signed_in(app);
               app.home_tab = app::HomeTab::Contacts;
               // The same nickname draft for contact 12 as in the next scene, but combined with a
               // filter text, so the two pictures can be compared.
               app.account.contact_filter = "zz";
               app.account.nickname_edit = app::NicknameDraft { 12, "Caz" };
           } });
    shoot({ "home-nickname", [](app::App& app) {
               demo::signed_in(app);
               app.home_tab = app::HomeTab::Contacts;
               app.account.nickname_edit = app::NicknameDraft { 12, "Caz" };
           } });
}

TEST(Tour, SideList)
{
    shoot({ "side-list-room", [](app::App& app) {
               demo::signed_in(app);
               app.conversation.open_chat = app::ChatTarget::room(1);
               app.account.joined_room = 1;
           } });
    shoot({ "side-list-private", [](app::App& app) {
               demo::signed_in(app);
               // A private chat is identified by the person's key, not by a numeric room id, and
               // needs no joined_room here.
               app.conversation.open_chat = app::ChatTarget::private_chat("db-3");
           } });
}

// Tab from the page's start until a button has the focus: its ring shows.
void tab_to_a_button(ui::Ui& ui)
{
    auto& ctx = ui.ctx();
    // The focus moves during one frame only. Doing this on every frame would carry it on to
    // another button each time, and the picture would depend on the number of frames drawn.
    if (ctx.frame_number() != 4)
        return;
    // The limit of 40 moves ends the search on a page without a suitable widget; the focus then
    // stays where the last move left it.
    for (int i = 0; i < 40; ++i) {
        ctx.move_focus(ui::Context::FocusMove::Next);
        auto focused = ctx.widget(ctx.focused_id());
        // The lookup can come back empty, so it is tested before use. A focused widget that does
        // not sense clicks is passed over.
        if (focused && focused->sense.click && focused->sense.focusable)
            return;
    }
}

TEST(Tour, FocusRing)
{
    shoot({ "focus-ring-home", [](app::App& app) { demo::signed_in(app); },
        [](app::App& app, ui::Ui& ui) {
            // Before drawing, so that the root is drawn with the new focus in this same frame.
            tab_to_a_button(ui);
            ui::draw_root(app, ui);
        } });
    shoot({ "focus-ring-dialog",
        [](app::App& app) {
            demo::signed_in(app);
            // The confirmation names room 3, which is also the open and joined room below; the
            // three settings have to agree.
            app.account.pending_confirm = app::confirm::LeaveRoom { "Project X", 3, true };
            app.conversation.open_chat = app::ChatTarget::room(3);
            app.account.joined_room = 3;
        },
        [](app::App& app, ui::Ui& ui) {
            tab_to_a_button(ui);
            ui::draw_root(app, ui);
        } });
}

// The password room chosen from the room list: the prompt over the list,
// with a password typed.
TEST(Tour, PasswordRoomPrompt)
{
    shoot({ "room-password-over-rooms", [](app::App& app) {
               demo::signed_in(app);
               app.home_tab = app::HomeTab::Rooms;
               // Setting the room id opens the prompt, while the Rooms tab chosen above supplies
               // the list behind it.
               app.account.password_dialog_room = 4;
               app.account.room_password_input = "letmein";
           } });
}
}
}

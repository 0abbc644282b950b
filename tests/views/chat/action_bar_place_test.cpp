// Where a message's action bar stands: beside its bubble or task card where
// there is room, and in no layout over the message's own texts (its bubble
// text, the quote it replies to, its sender line, its card's title and items).

#include "views/chat/room_list_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace views_test {
namespace {

// Draws one message in a conversation, brings up its action bar and fails for each of the
// message's own texts that the bar's rectangle touches. The cases vary the window width, the
// sender, room or private chat, text or task card, and a quote. For each one the test edits a
// message in a ready-made timeline, hands the timeline to a new App, lets a few frames pass, and
// then hovers or selects the message. The bar's place is worked out from the buttons found on the
// screen, and the painted texts are compared with it.
enum class Kind { Text, Card };

struct Place {
    std::string what;
    ui::Vec2 window;
    bool narrow;
    // True puts the timeline in room 7, false in the private chat with db-2.
    bool room;
    bool mine;
    Kind kind;
    std::string text;
    bool quote;
};

std::string const long_text = "A long message that fills its bubble from one side to the other and wraps onto "
                              "several rows, so that the bubble is as wide as the column allows it to be.";

// The bar: its buttons and the 3 px of bar around them.
std::optional<ui::Rect> bar_of(ViewFixture& f)
{
    // React and Reply must both be drawn, or the bar counts as absent. The other buttons are
    // optional and widen the rectangle only when they are found, so the same function serves bars
    // with different buttons.
    auto first = f.screen().widget_of("React");
    auto second = f.screen().widget_of("Reply");
    if (!first || !second)
        return std::nullopt;
    ui::Rect bar = first->rect.unite(second->rect);
    for (auto const* label : { "Copy text", "Pin", "Edit", "Delete" })
        if (auto w = f.screen().widget_of(label))
            bar = bar.unite(w->rect);
    return bar.expand(3);
}

TEST(ActionBarPlace, TheBarCoversNoTextOfItsMessage)
{
    Place const cases[] = {
        { "others' short message in a wide room", { 1180, 780 }, false, true, false, Kind::Text, "hello there", false },
        { "own short message in a wide room", { 1180, 780 }, false, true, true, Kind::Text, "hello there", false },
        { "own long message, wide private view", { 1180, 780 }, false, false, true, Kind::Text, long_text, false },
        { "others' long message, wide private view", { 1180, 780 }, false, false, false, Kind::Text, long_text, false },
        { "a short reply under a wide quote", { 1180, 780 }, false, true, false, Kind::Text, "ok", true },
        { "own long reply, no room beside it", { 700, 780 }, false, true, true, Kind::Text, long_text, true },
        { "others' long message, no room beside it", { 700, 780 }, false, true, false, Kind::Text, long_text, false },
        { "own task card in a wide room", { 1180, 780 }, false, true, true, Kind::Card, "Launch checklist", false },
        { "others' task card in a wide room", { 1180, 780 }, false, true, false, Kind::Card, "Launch checklist", false },
        { "own short message, narrow", { 560, 780 }, true, true, true, Kind::Text, "hello there", false },
        { "others' long reply, narrow", { 560, 780 }, true, true, false, Kind::Text, long_text, true },
        { "own task card, narrow", { 560, 780 }, true, true, true, Kind::Card, "Launch checklist", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = messages(0, 12);
        // A reference into t, which is copied into the App further down, so all edits to the
        // message have to come before that copy. Index 9 of 12 lies near the end, and scrolling to
        // the bottom brings it into view.
        auto& m = t[9];
        m.sender_id = c.mine ? "db-1" : "db-2";
        m.sender_name = c.mine ? "Alice" : "Bob Stone";
        m.mine = c.mine;
        m.text = c.text;
        // Not in a group with the message before it, so the sender line shows.
        t[8].sender_id = "db-9";
        t[8].mine = false;
        // Collects what the bar must leave free. The quote and the card add their own texts below.
        std::vector<std::string> texts { c.text, m.sender_name };
        if (c.quote) {
            m.reply_to = records::ReplyRef { "m3", "Carol Diaz", "The quoted message, long enough to reach past a short reply" };
            texts.push_back(m.reply_to->excerpt);
            texts.push_back("Carol Diaz");
        }
        records::TaskList list;
        if (c.kind == Kind::Card) {
            m.task_list_id = 5;
            list.id = 5;
            list.title = "Launch plan";
            for (auto const* text : { "Book the hall", "Send the invitations", "Order the food" }) {
                records::TaskItem item;
                item.text = text;
                list.items.push_back(item);
                texts.push_back(text);
            }
            texts.push_back(list.title);
        }

        ViewFixture f(c.window);
        signed_in(f.app());
        auto& app = f.app();
        app.narrow = c.narrow;
        app.account.tasks.lists.push_back(list);
        if (c.room) {
            app.conversation.open_chat = app::ChatTarget::room(7);
            app.account.joined_room = 7;
            app.account.room_messages = t;
        } else {
            app.conversation.open_chat = app::ChatTarget::private_chat("db-2");
            app.account.private_messages["db-2"] = t;
            app.account.history_has_more["db-2"] = false;
        }
        app.conversation.scroll_to_bottom = true;
        bool room = c.room;
        f.show([room](app::App& a, ui::Ui& ui) { chat::message_list(a, ui, room ? chat::InRoom::Yes : chat::InRoom::No); });
        f.frames(3);
        f.screen().advance_time(2);
        f.frames(2);

        auto anchor = f.screen().rect_of(c.kind == Kind::Card ? list.title : c.text);
        if (!anchor) {
            // A long text may be painted in pieces; any of them will do.
            for (auto const& painted : f.screen().texts())
                if (painted.text.size() > 3 && c.text.find(painted.text) != std::string::npos)
                    anchor = painted.visible_rect();
        }
        ASSERT_TRUE(anchor) << "the message shows";
        // The bar is brought up by selecting the message in the narrow layout and by resting the
        // pointer on its text in the wide one.
        if (c.narrow) {
            app.conversation.selected_message = m.id;
        } else {
            f.screen().move_pointer(anchor->center());
        }
        f.frames(3);
        auto bar = bar_of(f);
        ASSERT_TRUE(bar) << "the bar shows";
        EXPECT_TRUE(f.screen().widget_of("React")->rect.is_positive());

        int covered = 0;
        for (auto const& painted : f.screen().texts()) {
            // The bar's own layer is left out, since its labels would always lie inside the bar.
            // Empty texts go too, because find reports an empty string in every text and they
            // would all count as the message's.
            if (painted.text.empty() || painted.layer == f.screen().widget_of("React")->layer)
                continue;
            bool of_message = false;
            for (auto const& text : texts)
                if (text.find(painted.text) != std::string::npos)
                    of_message = true;
            if (of_message && painted.visible_rect().intersects(*bar)) {
                ++covered;
                ADD_FAILURE() << "the bar covers \"" << painted.text << "\"";
            }
        }
        EXPECT_EQ(covered, 0);
    }
}

}
}

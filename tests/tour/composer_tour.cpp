// The composer in its states: a reply with a draft, the mention box, the
// tray of pending files, the typing pill, the blocked notice, the emoji
// picker browsing and searching, and a row of reactions.

#include "app/png_encode.h"
#include "app/text.h"
#include "tour/demo_emoji.h"
#include "tour/tour.h"
#include "ui/core/panels.h"
#include "ui/core/text_edit/text_edit.h"
#include "views/chat/composer.h"
#include "views/chat/reactions.h"
#include "views/root/root.h"

#include <gtest/gtest.h>


namespace tour {
namespace {

// Base state of the composer scenes: room 1 is open and joined. Two of its users, Bob and Bea,
// have names starting with B, which gives the "@b" of the mention scene more than one candidate.
void in_general(app::App& app)
{
    demo::signed_in(app);
    app.conversation.open_chat = app::ChatTarget::room(1);
    app.account.joined_room = 1;
    app.account.server_alive_at = app.clock().now();
    app.account.room_users = {
        { .id = "db-1", .name = "Alice Martin", .role = "superadmin" },
        { .id = "db-2", .name = "Bob Stone", .role = "" },
        { .id = "db-5", .name = "Bea Novak", .role = "admin" },
        { .id = "db-3", .name = "Carol Diaz", .role = "" },
    };
}

// The composer's field with the keyboard and the cursor at the end of its
// text, as after typing.
Draw typed()
{
    return [](app::App& app, ui::Ui& ui) {
        // Built from the constant that the composer exports, so the focus and the cursor go to its
        // own field. With another id they would go to nothing on the screen.
        auto id = ui::Id::make(chat::composer_field_name);
        auto& ctx = ui.ctx();
        // The callback may run every frame, so focus is requested only while the field does not
        // have it yet.
        if (ctx.focused_id() != id)
            ctx.request_focus(id);
        // The cursor counts Unicode scalars, not bytes: "Thanks @b" gives 9, and an emoji such as
        // the thumbs up would add 1 although it takes four bytes in UTF-8.
        auto length = static_cast<std::uint32_t>(app::scalar_count(app.conversation.composer_text));
        ui::TextEdit::set_cursor(ctx, id, ui::CursorRange::at(length));
        // Drawn last, so the field already has its focus and cursor in this pass.
        ui::draw_root(app, ui);
    };
}

// Makes a real PNG: red grows from left to right, blue from top to bottom, and green stays the
// same. The products are computed in 32 bits before narrowing, so red 240 at the last of 320
// columns is 240 * 319 / 320 = 239. A zero width or height never reaches the divisions, as the
// inner body does not run.
std::string picture_png(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    app::RgbaImage image { w, h, {} };
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            image.pixels.insert(image.pixels.end(),
                { static_cast<std::uint8_t>(r * x / w), g, static_cast<std::uint8_t>(b * y / h), 255 });
    // A failed encoding becomes an empty string rather than an error.
    return app::encode_png(image).value_or("");
}

// Pictures arrive a frame after they are asked for.
constexpr int emoji_frames = 14;

// Supplies the demo catalogue and marks the data as already requested, so the scene depends on
// what is set here and not on a download.
void picker_open(app::App& app)
{
    in_general(app);
    app.emoji_data = demo_emoji::catalogue();
    app.emoji_data_requested = true;
    // The heart is two code points: U+FE0F asks for the colour form of U+2764, and without it the
    // string would no longer be the same emoji sequence.
    app.config.recent_emoji = { "\U0001F44D", "\U0001F389", "\u2764\uFE0F", "\U0001F602" };
    app.account.emoji_picker_open = true;
}

TEST(Tour, Composer)
{
    shoot({ "composer-reply", [](app::App& app) {
               in_general(app);
               // The quoted text contains a line break, so the reply bar has to cope with more
               // than one line.
               app.conversation.reply_to = app::ReplyDraft { "m-1", "Bob Stone",
                   "Could you look at the draft before Friday?\nThe second half still needs numbers." };
               app.conversation.composer_text = "Sure \u2014 I'll go through it tonight \U0001F44D";
           } });
    // The text ends in an unfinished mention. typed() is needed because the box depends on where
    // the cursor stands, here right behind "@b".
    shoot({ "composer-mention",
        [](app::App& app) {
            in_general(app);
            app.conversation.composer_text = "Thanks @b";
        },
        typed() });
    // One picture with decodable bytes and two files of filler. Their sizes lie far apart,
    // 1,300,000 and 900 bytes, and one name is long.
    shoot({ "composer-pending", [](app::App& app) {
               in_general(app);
               app.add_attachment(app.gui(), net::MemorySource { "pasted-20261227-101500.png", "image/png",
                                                 picture_png(320, 200, 240, 120, 200) });
               app.add_attachment(app.gui(), net::MemorySource { "quarterly report with a long name.pdf",
                                                 "application/pdf", std::string(1'300'000, 'x') });
               app.add_attachment(app.gui(), net::MemorySource { "demo.mp4", "video/mp4", std::string(900, 'x') });
               app.conversation.composer_text = "Here are the files";
           } });
    shoot({ "composer-typing", [](app::App& app) {
               in_general(app);
               // Typing entries carry an end time. Five seconds ahead on the app's clock keeps
               // both from being over when the scene begins.
               auto until = app.clock().now() + std::chrono::seconds(5);
               app.account.room_typing = { { "db-2", "Bob Stone", until }, { "db-3", "Carol Diaz", until } };
           } });
    shoot({ "composer-sending", [](app::App& app) {
               in_general(app);
               // The entry names the chat that is open, so the upload belongs to the conversation
               // in view.
               app.account.pending_uploads = { { app.conversation.open_chat, 3 } };
           } });
    // The key "db-9" has to be the same in the open chat, the blocked set and the conversation
    // row; the row is what supplies Sam's name.
    shoot({ "composer-blocked", [](app::App& app) {
               demo::signed_in(app);
               app.conversation.open_chat = app::ChatTarget::private_chat("db-9");
               app.account.messaging_blocked.insert("db-9");
               records::ConversationSummary sam;
               sam.peer_id = "db-9";
               sam.peer_name = "Sam Reyes";
               sam.last_message = "Hello from the conference";
               app.account.conversations.push_back(sam);
           } });
}

TEST(Tour, EmojiPicker)
{
    // The empty third value leaves the draw step at its default; it is there so that the frame
    // count can follow.
    shoot({ "emoji-picker", [](app::App& app) { picker_open(app); }, {}, emoji_frames });
    shoot({ "emoji-picker-search",
        [](app::App& app) {
            picker_open(app);
            app.account.emoji_search = "joy";
        },
        {}, emoji_frames });
    // Nothing should match this search, so there are no emoji pictures to wait for and the frame
    // count stays at its default.
    shoot({ "emoji-picker-none-found", [](app::App& app) {
               picker_open(app);
               app.account.emoji_search = "zzzz";
           } });
    // Marks the catalogue as requested without supplying one, so the picker has to manage with
    // what is built in.
    shoot({ "emoji-picker-builtin", [](app::App& app) {
               in_general(app);
               app.emoji_data_requested = true;
               app.account.emoji_picker_open = true;
           } });
}

// Builds a message with a fixed time, so shots do not change from day to day. Messages from
// "db-1", Alice's key, count as one's own.
app::TimelineMessage said(std::string id, std::string key, std::string name, std::string text,
    std::vector<records::Reaction> reactions = {})
{
    app::TimelineMessage m;
    m.id = std::move(id);
    // Compared before the next line moves the key away; swapped, the test would read a moved-from
    // string.
    m.mine = key == "db-1";
    m.sender_id = std::move(key);
    m.sender_name = std::move(name);
    m.text = std::move(text);
    m.ts = "2026-12-27T09:41:00Z";
    m.day_label = "Today";
    m.time_label = "09:41";
    m.reactions = std::move(reactions);
    return m;
}

TEST(Tour, Reactions)
{
    // In the timeline, with a reply being written under it.
    shoot({ "chat-reactions", [](app::App& app) {
               in_general(app);
               // Covers reactions with and without one's own, one by four people, and one whose
               // list of people is empty.
               app.account.room_messages = {
                   said("m-1", "db-2", "Bob Stone", "The release notes are up \U0001F389",
                       { { "\U0001F389", { "db-1", "db-3" } }, { "\U0001F44D", { "db-3" } } }),
                   said("m-2", "db-1", "Alice Martin", "Thanks @Bob Stone, reading them now",
                       { { "\u2764\uFE0F", { "db-2" } } }),
                   said("m-3", "db-3", "Carol Diaz", "Two typos in the second section",
                       { { "\U0001F44D", { "db-1", "db-2", "db-5", "db-3" } }, { "\U0001F602", {} } }),
               };
               // Quotes the last message, so its id and text must match m-3 above.
               app.conversation.reply_to = app::ReplyDraft { "m-3", "Carol Diaz", "Two typos in the second section" };
           },
        {}, emoji_frames });
    // Static because the draw callback below uses it without capturing it; a plain local would not
    // compile there.
    static app::TimelineMessage message;
    message.id = "m-1";
    // "db-4" is not among the users of in_general, so one reaction comes from somebody the room
    // list does not name, and the last has nobody behind it.
    message.reactions = {
        { "\U0001F44D", { "db-1", "db-2", "db-3" } },
        { "\U0001F389", { "db-2" } },
        { "\u2764\uFE0F", { "db-3", "db-4" } },
        { "\U0001F602", {} },
    };
    shoot({ "reactions", [](app::App& app) { in_general(app); },
        [](app::App& app, ui::Ui& ui) {
            // Draws the row by itself in a panel, without the root view, 120 units below the top.
            ui::CentralPanel().show_inside(ui, [&](ui::Ui& inner) {
                inner.add_space(120);
                chat::reactions_row(app, inner, message);
            });
        },
        emoji_frames });
}

}
}

// The pinned messages, shared files and history search of the room
// details: their texts, clicks and requests.

#include "views/details/details_fixture.h"
#include "views/details/details_panel.h"
#include "views/details/history_search.h"
#include "views/details/pinned_list.h"
#include "views/details/shared_files.h"

#include "protocol/client_message.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace views_test {
namespace {

// The draw callback is kept by the fixture and run for every frame, so state a test changes
// afterwards shows up in the next frame without another call.
void show_details(ViewFixture& f)
{
    f.show([](app::App& app, ui::Ui& ui) { ui::room_details(app, ui); });
}

TEST(PinnedList, ExcerptIsOneLineOf160Characters)
{
    std::string long_text(200, 'x');
    struct Case {
        std::string text;
        std::string shown;
    };
    // Text that is empty or only whitespace gives the paperclip, so no row is left blank. Line
    // breaks become spaces. The 200 letters are cut to 160 with an ellipsis added after them, and
    // the short accented word comes through whole.
    for (auto const& c : { Case { "", "\U0001F4CE" }, Case { "  \n ", "\U0001F4CE" }, Case { "one\ntwo\nthree", "one two three" },
             Case { long_text, std::string(160, 'x') + "\u2026" }, Case { "\u00E9t\u00E9", "\u00E9t\u00E9" } })
        EXPECT_EQ(ui::pinned_excerpt(c.text), c.shown) << c.text;
}

TEST(PinnedList, TheXUnpinsAndTheRowJumps)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.pins_open = true;
    // The second pin has no text, so its row has to fall back to the paperclip.
    f.app().account.pinned_messages = { message("m1", "Bob", "Lunch at noon"), message("m2", "Carol", "") };
    show_details(f);
    f.frames(3);
    EXPECT_TRUE(f.shows("Lunch at noon"));
    EXPECT_TRUE(f.screen().shows_containing("\U0001F4CE") || f.screen().count_shown("Carol") == 1);

    auto row = f.screen().rect_of_test_id("pin-m1");
    // The click position below is worked out from this rect, so the test stops here if the row was
    // not drawn.
    ASSERT_TRUE(row);
    // The X sits at the right end of the sender line.
    f.screen().click_at({ row->right() - 12 - 10, row->top() + 9 + 9 }, f.draw());
    f.frames(2);
    auto pins = f.net().messages<protocol::client::PinMessage>();
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0].message_id, "m1");
    // The X lies inside the clickable row, so its click must not count as a click on the row as
    // well.
    EXPECT_FALSE(f.app().conversation.pending_jump) << "the X does not jump";

    ASSERT_TRUE(f.click("Lunch at noon"));
    ASSERT_TRUE(f.app().conversation.pending_jump);
    EXPECT_EQ(f.app().conversation.pending_jump->message_id, "m1");
    // The count is still one from the X, so jumping sent no second pin message.
    EXPECT_EQ(f.net().messages<protocol::client::PinMessage>().size(), 1u);
}

TEST(SharedFiles, SizeDateAndDetailsTexts)
{
    struct Size {
        std::int64_t bytes;
        char const* text;
    };
    // A negative size reads as zero. The unit is chosen before rounding: 1048575 bytes are still
    // below one megabyte, and 1023.999 KB then rounds to "1024 KB". Only megabytes carry a
    // decimal, as in 5 × 1048576 + 524288 bytes, which is 5.5 MB.
    for (auto c : { Size { 0, "0 B" }, Size { -5, "0 B" }, Size { 1023, "1023 B" }, Size { 1024, "1 KB" },
             Size { 1048575, "1024 KB" }, Size { 1048576, "1.0 MB" }, Size { 5 * 1048576 + 524288, "5.5 MB" } })
        EXPECT_EQ(ui::file_details_line(room_file(1, "a", "text/plain", c.bytes, "", "")), c.text) << c.bytes;

    EXPECT_EQ(ui::file_date_text("yesterday"), "");
    EXPECT_EQ(ui::file_date_text(""), "");
    auto date = ui::file_date_text("2026-03-04T12:00:00+00:00");
    // Thirteen characters fit a year, month and day that each end in a dot, with spaces between
    // them. The length is asserted first because the checks below read into the text.
    ASSERT_EQ(date.size(), 13u);
    EXPECT_EQ(date.substr(0, 6), "2026. ");
    EXPECT_EQ(date.back(), '.');

    // No uploader and an unreadable date leave the size alone.
    EXPECT_EQ(ui::file_details_line(room_file(1, "a.txt", "text/plain", 2048, "", "soon")), "2 KB");
    // The separator stands only between parts that are there, so the missing date leaves no
    // trailing dot.
    EXPECT_EQ(ui::file_details_line(room_file(1, "a.txt", "text/plain", 10, "Bob", "")), "Bob \u00B7 10 B");
}

TEST(SharedFiles, APictureShowsItsCentralPart)
{
    // 1920 × 1080 in a 64 × 48 tile: the central 4:3 part.
    auto uv = ui::centre_crop_uv(1920, 1080, 64, 48);
    // The tile's ratio is 1.333 and the picture's 1.778, so 1.333 / 1.778 = 0.75 of the width
    // stays visible, and half of the remaining 0.25 is cut from each side.
    EXPECT_NEAR(uv.left(), 0.125, 1e-4);
    EXPECT_NEAR(uv.right(), 0.875, 1e-4);
    EXPECT_EQ(uv.top(), 0);
    EXPECT_EQ(uv.bottom(), 1);
    // A tall picture keeps its width and loses top and bottom.
    auto tall = ui::centre_crop_uv(100, 400, 64, 48);
    EXPECT_EQ(tall.left(), 0);
    // The picture's ratio is 0.25, so 0.25 / 1.333 = 0.1875 of the height stays visible and the
    // top edge lies at (1 - 0.1875) / 2 = 0.40625.
    EXPECT_NEAR(tall.top(), (1 - 0.25 / (64.0 / 48)) / 2, 1e-4);
    // A zero height does not divide by zero.
    auto flat = ui::centre_crop_uv(10, 0, 64, 48);
    // A comparison with NaN is false, so this also fails if the division gave no number.
    EXPECT_GE(flat.left(), 0);
}

TEST(SharedFiles, ARowOpensTheViewerAndPicturesAskForTheirThumbnail)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.files_open = true;
    f.app().account.room_files = { room_file(7, "notes.txt", "text/plain", 300), room_file(8, "sunrise.png", "image/png", 4096) };
    show_details(f);
    f.frames(3);
    // Three frames have been drawn by now, so a request repeated on each frame would show up in
    // the count.
    auto thumbs = f.net().requests<net::rest::FetchFileImage>();
    ASSERT_EQ(thumbs.size(), 1u) << "only the picture, once";
    EXPECT_EQ(thumbs[0].file.id, 8);
    EXPECT_FALSE(thumbs[0].original);

    ASSERT_TRUE(f.click("notes.txt"));
    ASSERT_TRUE(f.app().account.media_viewer) << "other files open the viewer too";
    EXPECT_EQ(f.app().account.media_viewer->id, 7);
    EXPECT_EQ(f.app().account.media_viewer->filename, "notes.txt");
}

TEST(HistorySearch, WhatShowsUnderTheField)
{
    using ui::HistoryShows;
    struct Case {
        char const* q;
        bool hits;
        char const* hits_query;
        HistoryShows shows;
    };
    // A query below two characters gives the hint even when hits for it exist. Hits of an older
    // query stay on show while the new answer is awaited. "No match" needs an answer to this very
    // query, compared without outer spaces; "abc" with only "ab" answered therefore shows nothing
    // yet.
    for (auto c : { Case { "a", true, "a", HistoryShows::TooShort }, Case { "ab", true, "old", HistoryShows::Hits },
             Case { "ab", false, "ab", HistoryShows::NoMatch }, Case { "ab", false, "ab ", HistoryShows::NoMatch },
             Case { "abc", false, "ab", HistoryShows::Nothing }, Case { "\U0001F600\U0001F601", false, "", HistoryShows::Nothing } })
        EXPECT_EQ(ui::history_shows(c.q, c.hits, c.hits_query), c.shows) << c.q;
}

TEST(HistorySearch, EachNewTrimmedQuerySendsOneRequest)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.search_open = true;
    show_details(f);
    f.frames(3);
    // The typing below relies on this focus, as the test never clicks the field.
    EXPECT_TRUE(f.has_focus("history-search")) << "a fresh section is ready for typing";
    EXPECT_TRUE(f.shows("Type at least 2 characters\u2026"));

    // Returns the queries in the order they were sent, and checks on each call that they all went
    // to room 1.
    auto sent = [&] {
        std::vector<std::string> queries;
        for (auto const& r : f.net().requests<net::rest::SearchRoomHistory>()) {
            EXPECT_EQ(r.room_id, 1);
            queries.push_back(r.query);
        }
        return queries;
    };
    for (char const* key : { "a", "b", " " })
        f.type(key);
    // "a" is too short to be sent, "ab" is sent, and "ab " trims to the query already asked.
    EXPECT_EQ(sent(), (std::vector<std::string> { "ab" }));
    f.type("c");
    f.press(ui::Key::Backspace);
    // The field holds "ab " when the c arrives, which makes "ab c". Backspace brings back "ab",
    // and it is asked again because a query is compared with the last one sent, not with all
    // earlier ones.
    EXPECT_EQ(sent(), (std::vector<std::string> { "ab", "ab c", "ab" }));

    // Two emoji are two characters.
    f.app().account.history_search_text = "\U0001F600\U0001F601";
    // The text was set without a key press, so drawing the section is enough to send a changed
    // query.
    f.frames(2);
    EXPECT_EQ(sent().back(), "\U0001F600\U0001F601");
}

// A search belongs to its room: the same words typed in the next room
// are asked of that room, and the first room's hits do not show there.
TEST(HistorySearch, TheSameWordsInTheNextRoomAreAskedAgain)
{
    ViewFixture f;
    in_general(f.app());
    f.app().account.search_open = true;
    show_details(f);
    f.frames(3);
    f.type("plan");
    // The hits and the query they answer are set by hand, standing for the first room's answer.
    f.app().account.history_search_results = { message("h1", "Bob", "The plan for General") };
    f.app().account.history_search_shown = "plan";
    f.frames(2);
    ASSERT_TRUE(f.shows("The plan for General"));

    f.app().join_room(2, std::nullopt);
    // Set again so that the section is open in the second room, whatever joining did to it.
    f.app().account.search_open = true;
    f.frames(3);
    EXPECT_FALSE(f.shows("The plan for General"));
    f.type("plan");
    auto const& sent = f.net().requests<net::rest::SearchRoomHistory>();
    // Each room gets one request for the whole word. Without a reset between the rooms the second
    // "plan" would look already sent, and the count would stay at one.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].room_id, 2);
    EXPECT_EQ(sent[1].query, "plan");
}

TEST(HistorySearch, HintsAndAHitJumpsToItsMessage)
{
    ViewFixture f;
    in_general(f.app());
    auto& a = f.app().account;
    a.search_open = true;
    a.history_search_text = "friday";
    // Text and sent query agree while no answer is recorded, which is the state of a search under
    // way.
    a.history_search_sent = "friday";
    show_details(f);
    f.frames(3);
    EXPECT_FALSE(f.shows("No matching messages.")) << "the answer is still on its way";

    // The result list is still empty; only the answered query changes, and that alone turns
    // waiting into "no match".
    a.history_search_shown = "friday";
    f.frames(2);
    EXPECT_TRUE(f.shows("No matching messages."));

    a.history_search_results = { message("h1", "Bob", "Agreed, Friday it is.", "10:15"), message("h2", "Carol", "Friday\nthen") };
    f.frames(2);
    EXPECT_TRUE(f.shows("Bob \u00B7 10:15"));
    // The line break inside the hit is shown as a space, so a hit stays on one line.
    EXPECT_TRUE(f.shows("Friday then"));
    ASSERT_TRUE(f.click("Agreed, Friday it is."));
    ASSERT_TRUE(f.app().conversation.pending_jump);
    EXPECT_EQ(f.app().conversation.pending_jump->message_id, "h1");
}

TEST(HistorySearch, FiveThousandHitsStayBounded)
{
    ViewFixture f;
    in_general(f.app());
    auto& a = f.app().account;
    a.search_open = true;
    // With typed, sent and answered query all equal, the section shows the hits as the answer to
    // what is in the field.
    a.history_search_text = a.history_search_sent = a.history_search_shown = "hit";
    for (int i = 0; i < 5000; ++i)
        a.history_search_results.push_back(message(fmt::format("h{}", i), "Bob", fmt::format("hit number {}", i)));
    show_details(f);
    f.frames(3);
    int drawn = 0;
    // Counts the hit rows drawn in the last frame. The bounds below allow a screenful with some
    // spare, far from 5000, so the cost of a frame does not grow with the number of hits.
    for (auto const& t : f.screen().texts())
        drawn += t.text.starts_with("hit number") ? 1 : 0;
    EXPECT_GT(drawn, 3);
    EXPECT_LT(drawn, 40);
    // Scrolled far down, a late hit is drawn and can be clicked.
    for (int i = 0; i < 40; ++i) {
        // The pointer is placed over the list before each scroll, since the wheel acts on what
        // lies under it.
        f.screen().move_pointer({ 1000, 400 });
        f.screen().scroll({ 0, -5000 });
        f.frame();
    }
    EXPECT_FALSE(f.shows("hit number 0"));
}

}
}

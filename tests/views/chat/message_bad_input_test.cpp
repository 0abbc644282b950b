// Messages no one would write but the service may hand over: a megabyte of
// text, thousands of emoji, one endless word, broken UTF-8 and right-to-left
// scripts. Each must lay out inside its column, leave the rows after it in
// place and reach the App and the clipboard byte for byte as it came.

#include "views/chat/room_list_fixture.h"

#include <gtest/gtest.h>

namespace views_test {
namespace {

std::string repeated(std::string_view part, std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + part.size());
    while (out.size() < bytes)
        out += part;
    return out;
}

struct BadText {
    char const* name;
    std::string text;
};

std::vector<BadText> bad_texts()
{
    return {
        { "a megabyte of text", repeated("All work and no play makes a long message. ", 1 << 20) },
        { "10,000 emoji", repeated("\xF0\x9F\x98\x80", 4 * 10000) },
        { "emoji with modifiers and joiners",
            repeated("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB ", 3000) },
        { "a 5,000-character word", std::string(5000, 'w') },
        { "invalid UTF-8", "broken \xFF\xFE bytes \xC3 cut \xE2\x82 short \xED\xA0\x80 surrogate \xF8\x88\x80\x80\x80 end" },
        { "right-to-left text",
            "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D and "
            "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 mixed "
            "\xE2\x80\x8F\xE2\x80\xAE reversed \xE2\x80\xAC" },
    };
}

TEST(MessageBadInput, LaysOutInsideTheColumnAndKeepsTheTextIntact)
{
    for (auto const& bad : bad_texts()) {
        SCOPED_TRACE(bad.name);
        auto t = messages(0, 3);
        t[1].text = bad.text;
        RoomList r(t);
        r.wait(2);

        // The rows after it are still drawn where the list puts them, and
        // nothing is wider than the timeline.
        EXPECT_TRUE(r.f.shows("message number 2"));
        for (auto const& text : r.f.screen().texts())
            EXPECT_LE(text.rect().max.x, 1180.5f) << text.text.substr(0, 40);

        // Reading it from the top: its start shows, it is as it came.
        r.app().jump_to_message("m1");
        r.f.frames(3);
        EXPECT_TRUE(r.app().account.room_messages[1].text == bad.text);

        // Copy hands the exact bytes on.
        r.app().conversation.selected_message.reset();
        auto bubble = r.f.screen().widget_of(bad.text);
        ASSERT_TRUE(bubble);
        r.f.screen().move_pointer(bubble->rect.center());
        r.f.frames(2);
        // (The harness's own click: its last frame is the one that copied.)
        ASSERT_TRUE(r.f.screen().click("Copy text"));
        auto const& copied = r.f.screen().last_output().platform.copied_text;
        ASSERT_TRUE(copied);
        EXPECT_TRUE(*copied == bad.text) << copied->size() << " bytes copied of " << bad.text.size();
    }
}

TEST(MessageBadInput, AnEndlessWordWrapsWithinTheBubble)
{
    auto t = messages(0, 3);
    t[1].text = std::string(5000, 'w');
    RoomList r(t);
    r.app().jump_to_message("m1");
    r.f.frames(3);
    auto bubble = r.f.screen().widget_of(t[1].text);
    ASSERT_TRUE(bubble);
    // The column is at most 600 px wide; the word breaks into many rows.
    EXPECT_LE(bubble->rect.width(), 600.0f);
    EXPECT_GT(bubble->rect.height(), 400.0f);
}

TEST(MessageBadInput, EditingAHugeMessageOpensAndCancelsWithoutLoss)
{
    auto t = messages(0, 3);
    t[2].sender_id = "db-1";
    t[2].mine = true;
    t[2].text = repeated("\xF0\x9F\x98\x80 and \xFF words ", 200000);
    RoomList r(t);
    r.app().conversation.editing = app::EditDraft { "m2", t[2].text };
    r.app().conversation.edit_focus_pending = true;
    r.f.frames(3);
    ASSERT_TRUE(r.app().conversation.editing);
    EXPECT_TRUE(r.app().conversation.editing->text == t[2].text) << "an open edit changes nothing by itself";
    r.f.press(ui::Key::Escape);
    EXPECT_FALSE(r.app().conversation.editing);
    EXPECT_TRUE(r.app().account.room_messages[2].text == t[2].text);
}

}
}

/*
 * Checks the text buffer on its own and the text field built on it, mostly with characters that
 * take several bytes. Positions, limits and cursors count code points, while the owner's string is
 * UTF-8. The field tests go through a helper that queues input, draws a frame and keeps the
 * field's output, so each step is seen by the field before the next one. Typing, pasting,
 * composing and shortcuts all end in checks of the string, the cursor or the laid-out text.
 */
#include "ui/core/text/utf8.h"
#include "ui/core/text_edit/text_buffer.h"
#include "ui/core/text_edit/text_edit.h"
#include "ui/testing/harness.h"
#include "util/utf8.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Texts with characters above the Basic Multilingual Plane, which a 16-bit
// character type would split or replace.
std::string const grinning = "\xF0\x9F\x98\x80";              // U+1F600
// Two code points that are shown as one emoji.
std::string const thumbs_medium = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // U+1F44D U+1F3FD
// Five code points: three people and the two joiners between them.
std::string const family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // man ZWJ woman ZWJ girl
std::string const gothic = "\xF0\x90\x8C\xB0";                 // U+10330

Id const field = Id::make("field");

// A field in a test window: the harness focuses it by clicking it first.
struct Field {
    testkit::Harness h;
    std::string text;
    bool multiline { false };
    bool password { false };
    bool keep_focus { false };
    // The largest value, so in practice no limit unless a test sets one.
    uint32_t limit { UINT32_MAX };
    TextEditOutput out;

    // Reads the members anew each frame, so a test can set options or text before it calls
    // focus(). The field edits text in place, and the callback holds this, so the object must not
    // move.
    testkit::Harness::Draw draw()
    {
        return [this](Ui& ui) {
            auto edit = multiline ? TextEdit::multiline(text) : TextEdit::singleline(text);
            out = edit.id(field).password(password).char_limit(limit).keep_focus_on_enter(keep_focus).desired_width(300).show(ui);
        };
    }
    void focus()
    {
        h.frame(draw());
        h.click(field, draw());
        // A failed assertion here leaves only this helper; the calling test goes on and fails in
        // its own checks.
        ASSERT_TRUE(out.response.has_focus);
    }
    void frame() { h.frame(draw()); }
    void key(Key k, Modifiers m = {})
    {
        // The harness only queues the key; the field handles it in the frame that follows.
        h.key(k, m);
        frame();
    }
    void type(std::string t)
    {
        h.type_text(std::move(t));
        frame();
    }
    uint32_t cursor() const { return out.cursor.cursor; }
};

}

TEST(TextBuffer, InsertsAndDeletesWholeCharacters)
{
    // Position 2 lies just after the emoji, which is one character but four bytes. Deleting
    // backward must remove all four.
    TextBuffer b("a" + grinning + "b", CursorRange::at(2));
    EXPECT_EQ(b.size(), 3u);
    b.delete_backward(Movement::Character);
    EXPECT_EQ(b.utf8(), "ab");
    b.insert(utf8::decode_all(gothic));
    EXPECT_EQ(b.utf8(), "a" + gothic + "b");
    EXPECT_EQ(b.range().cursor, 2u);
    // The cursor stands at 2, after the inserted letter, so this removes the "b".
    b.delete_forward(Movement::Character);
    EXPECT_EQ(b.utf8(), "a" + gothic);
}

TEST(TextBuffer, WordMovementAndDeletion)
{
    // Moving forward skips spaces and then a word, so from 5 in "hello world" the end is 11.
    // Punctuation is a word of its own: before position 6 in "hello, world" the start is 5, at the
    // comma.
    struct Case {
        std::string text;
        uint32_t at;
        uint32_t word_start;
        uint32_t word_end;
    } cases[] = {
        { "hello world", 11, 6, 11 },
        { "hello world", 5, 0, 11 },
        { "hello, world", 6, 5, 12 },
        { "  spaced", 8, 2, 8 },
        { "", 0, 0, 0 },
    };
    for (auto const& c : cases) {
        TextBuffer b(c.text, CursorRange::at(c.at));
        EXPECT_EQ(b.word_start_before(c.at), c.word_start) << c.text << " @" << c.at;
        EXPECT_EQ(b.word_end_after(c.at), c.word_end) << c.text << " @" << c.at;
    }
    TextBuffer b("one two three", CursorRange::at(13));
    b.delete_backward(Movement::Word);
    EXPECT_EQ(b.utf8(), "one two ");
}

TEST(TextBuffer, CharacterLimitCountsCharactersNotBytes)
{
    TextBuffer b("", {});
    // Of three characters only the first two fit the limit, and the rest are dropped without
    // refusing the whole insertion.
    b.insert(utf8::decode_all(grinning + grinning + grinning), 2);
    EXPECT_EQ(b.utf8(), grinning + grinning);
    EXPECT_FALSE(b.insert(U"x", 2)) << "a full field takes nothing more";
    b.select_all();
    EXPECT_TRUE(b.insert(U"xy", 2)) << "replacing the selection makes room";
    EXPECT_EQ(b.utf8(), "xy");
}

TEST(TextBuffer, InputForSingleLineFieldsHasNoLineBreaks)
{
    // A pair of carriage return and line feed becomes one space, not two. Single breaks and the
    // tab become a space each, and the control character is dropped.
    EXPECT_EQ(sanitize_input(U"a\r\nb\nc\rd\te\x01", false), U"a b c d e");
    EXPECT_EQ(sanitize_input(U"a\r\nb\rc", true), U"a\nb\nc");
}

TEST(TextEdit, TypingKeepsEveryCharacter)
{
    Field f;
    f.focus();
    for (auto const& piece : { std::string("Hi "), grinning, thumbs_medium, family, gothic, std::string("\xC3\xA9") })
        f.type(piece);
    EXPECT_EQ(f.text, "Hi " + grinning + thumbs_medium + family + gothic + "\xC3\xA9");
    EXPECT_TRUE(util::is_valid_utf8(f.text));
    // The pieces have 3 + 1 + 2 + 5 + 1 + 1 = 13 code points, far fewer than their bytes.
    EXPECT_EQ(f.cursor(), utf8::count(f.text));
    EXPECT_TRUE(f.out.response.changed);
}

TEST(TextEdit, PasteKeepsEveryCharacterAndEndsUpAtTheCursor)
{
    Field f;
    f.text = "ab";
    f.focus();
    // The click in focus() leaves the cursor wherever it landed, so Home gives a known start
    // before moving past the "a".
    f.key(Key::Home);
    f.key(Key::ArrowRight);
    f.h.paste(grinning + family + "\r\nx");
    f.frame();
    // A single-line field turns the line break into a space.
    EXPECT_EQ(f.text, "a" + grinning + family + " xb");
    // One for the "a", one for the emoji, five for the family, and two for the space and the "x".
    EXPECT_EQ(f.cursor(), 1u + 1 + 5 + 2);
}

TEST(TextEdit, CursorMovesByCharactersOverEmoji)
{
    Field f;
    f.text = "a" + grinning + gothic + "b";
    f.focus();
    f.key(Key::End);
    EXPECT_EQ(f.cursor(), 4u);
    f.key(Key::ArrowLeft);
    f.key(Key::ArrowLeft);
    // Between the emoji and the Gothic letter, so Backspace removes the emoji and leaves the
    // cursor at 1.
    EXPECT_EQ(f.cursor(), 2u);
    f.key(Key::Backspace);
    EXPECT_EQ(f.text, "a" + gothic + "b");
    // Selects the Gothic letter; Delete then removes the selection and not the "b" after it.
    f.key(Key::ArrowRight, Modifiers::shift_only());
    f.key(Key::Delete);
    EXPECT_EQ(f.text, "ab");
    EXPECT_TRUE(util::is_valid_utf8(f.text));
}

TEST(TextEdit, CursorCanBeReadAndSetInCharacters)
{
    Field f;
    f.text = grinning + grinning + grinning;
    f.focus();
    // Set between frames and used by the next one, so the "x" goes in after the first emoji and
    // the cursor moves on to 2.
    TextEdit::set_cursor(f.h.ctx(), field, CursorRange::at(1));
    f.type("x");
    EXPECT_EQ(f.text, grinning + "x" + grinning + grinning);
    EXPECT_EQ(TextEdit::cursor(f.h.ctx(), field)->cursor, 2u);
}

TEST(TextEdit, SelectAllCopyCutAndUndo)
{
    Field f;
    f.text = "copy " + grinning;
    f.focus();
    // The selection made here lasts through the copy, so the cut takes the same text without
    // selecting again.
    f.key(Key::A, Modifiers::ctrl_only());
    f.key(Key::C, Modifiers::ctrl_only());
    ASSERT_TRUE(f.h.last_output().platform.copied_text);
    EXPECT_EQ(*f.h.last_output().platform.copied_text, "copy " + grinning);
    f.key(Key::X, Modifiers::ctrl_only());
    EXPECT_EQ(f.text, "");
    f.key(Key::Z, Modifiers::ctrl_only());
    EXPECT_EQ(f.text, "copy " + grinning);
    // Redoes the cut that the previous step took back.
    f.key(Key::Z, Modifiers { false, true, true, true });
    EXPECT_EQ(f.text, "");
}

TEST(TextEdit, PasswordFieldsMaskAndNeverCopy)
{
    Field f;
    f.password = true;
    f.text = "s3cr" + grinning;
    f.focus();
    // One bullet per character: the text has five characters in eight bytes, so bytes would give
    // eight bullets.
    EXPECT_EQ(f.out.galley->text(), "\u2022\u2022\u2022\u2022\u2022");
    f.key(Key::A, Modifiers::ctrl_only());
    f.key(Key::C, Modifiers::ctrl_only());
    EXPECT_FALSE(f.h.last_output().platform.copied_text);
}

TEST(TextEdit, CharacterLimit)
{
    Field f;
    f.limit = 3;
    f.focus();
    f.type(grinning + "abc");
    // The limit of 3 counts the emoji as one, which leaves room for two of the letters.
    EXPECT_EQ(f.text, grinning + "ab");
}

TEST(TextEdit, EnterInASingleLineFieldEndsEditing)
{
    Field f;
    f.text = "hello";
    f.focus();
    f.key(Key::Enter);
    EXPECT_TRUE(f.out.enter_pressed);
    EXPECT_TRUE(f.out.response.lost_focus);
    EXPECT_FALSE(f.out.response.has_focus);
    EXPECT_EQ(f.text, "hello");
    f.frame();
    EXPECT_FALSE(f.out.response.lost_focus) << "lost once, not again";
}

TEST(TextEdit, KeepFocusOnEnter)
{
    Field f;
    f.keep_focus = true;
    f.focus();
    f.type("task");
    f.key(Key::Enter);
    EXPECT_TRUE(f.out.enter_pressed);
    EXPECT_TRUE(f.out.response.has_focus);
    // Typed without clicking again, so it arrives only because the field still has the focus.
    f.type(" more");
    EXPECT_EQ(f.text, "task more");
}

TEST(TextEdit, EnterAndShiftEnterInAMultiLineField)
{
    Field f;
    f.multiline = true;
    f.focus();
    f.type("one");
    f.key(Key::Enter, Modifiers::shift_only());
    f.type("two");
    f.key(Key::Enter);
    EXPECT_EQ(f.text, "one\ntwo\n");
    EXPECT_TRUE(f.out.response.has_focus);
    // Ctrl+Enter inserts nothing.
    f.key(Key::Enter, Modifiers::ctrl_only());
    EXPECT_EQ(f.text, "one\ntwo\n");
    // Up goes to the row above, keeping the column as well as it can.
    f.key(Key::ArrowUp);
    // The cursor was at 8, on the empty last row. Column 0 of the row above is just after the
    // first line break, at 4.
    EXPECT_EQ(f.cursor(), 4u);
}

TEST(TextEdit, ImeCompositionShowsBeforeItIsCommitted)
{
    Field f;
    f.text = "ab";
    f.focus();
    f.key(Key::End);
    f.h.compose("\xE3\x81\x8B");
    f.frame();
    EXPECT_EQ(f.text, "ab") << "a composition is not text yet";
    // The composed character is laid out with the text, so the user sees it, but the owner's
    // string does not hold it yet.
    EXPECT_EQ(f.out.galley->text(), "ab\xE3\x81\x8B");
    EXPECT_TRUE(f.h.last_output().platform.text_input_rect);
    // Ending the composition and typing the result fall into one frame, as a commit. The composed
    // character must vanish, not stay beside the new one.
    f.h.end_composition();
    f.h.type_text("\xE6\xBC\xA2");
    f.frame();
    EXPECT_EQ(f.text, "ab\xE6\xBC\xA2");
    EXPECT_EQ(f.out.galley->text(), f.text);
}

TEST(TextEdit, UnfocusedFieldsIgnoreTypingAndShowTheHint)
{
    testkit::Harness h;
    std::string text;
    TextEditOutput out;
    auto draw = [&](Ui& ui) { out = TextEdit::singleline(text).id(field).hint_text("Type a message\u2026").show(ui); };
    h.frame(draw);
    h.type_text("ignored");
    h.frame(draw);
    EXPECT_EQ(text, "");
    EXPECT_EQ(out.galley->text(), "Type a message\u2026");
    // No rectangle for text input is given, since nothing is being edited.
    EXPECT_FALSE(h.last_output().platform.text_input_rect);
}

TEST(TextEdit, MalformedUtf8FromTheOwnerIsRepairedOnEdit)
{
    Field f;
    // The literal is split because a hex escape takes every hex digit after it, and "b" is one.
    f.text = "a\xFF" "b\xE2\x82";
    f.focus();
    f.key(Key::End);
    f.type("!");
    EXPECT_TRUE(util::is_valid_utf8(f.text));
    // The lone byte gives one replacement character. The cut-off sequence at the end gives two,
    // one for each of its bytes.
    EXPECT_EQ(f.text, "a\uFFFD" "b\uFFFD\uFFFD!");
}

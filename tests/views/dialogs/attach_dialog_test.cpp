// The attach sheet: its three choices open the file dialog with their
// filters and close the sheet, whether a file was chosen or not.

#include "views/dialogs/attach_dialog.h"

#include "views/dialogs/dialog_host.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace views_test {
namespace {

namespace fs = std::filesystem;

// Sets up a signed-in user in the narrow layout with room 1 open and the sheet requested, then
// draws three frames so that its buttons can be clicked.
void show_sheet(ViewFixture& f)
{
    signed_in(f.app());
    f.app().narrow = true;
    f.app().conversation.open_chat = app::ChatTarget::room(1);
    f.app().account.attach_menu_open = true;
    f.show([](app::App& app, ui::Ui& ui) { ui::dialogs(app, ui); });
    f.frames(3);
}

TEST(AttachSheet, EachChoiceOpensItsDialogAndClosesTheSheet)
{
    struct Case {
        char const* label;
        std::optional<std::string> filter;
    };
    // The filter is the name the file dialog must receive; "File" passes none, so files of every
    // kind can be chosen.
    Case const cases[] = {
        { "Photo", "Pictures" },
        { "Video", "Videos" },
        { "File", std::nullopt },
    };
    for (auto const& c : cases) {
        // Each choice gets its own fixture, so the recorded dialog calls start from zero.
        ViewFixture f({ 300, 780 });
        show_sheet(f);
        ASSERT_TRUE(f.shows("Attach")) << c.label;
        // Cancelled: nothing attached, and the sheet is closed all the same.
        ASSERT_TRUE(f.click(c.label)) << c.label;
        EXPECT_FALSE(f.app().account.attach_menu_open) << c.label;
        EXPECT_TRUE(f.app().conversation.attachments.empty()) << c.label;
        // No answer was prepared for the dialog, so this one call counts as cancelled.
        ASSERT_EQ(f.desktop().dialog_calls.size(), 1u) << c.label;
        auto const& call = f.desktop().dialog_calls[0];
        EXPECT_EQ(call.kind, "files");
        EXPECT_EQ(call.title, "Attach files");
        EXPECT_EQ(call.filter ? std::optional(call.filter->name) : std::nullopt, c.filter) << c.label;
        // The open flag was cleared by the click itself; the next frame shows that the sheet is
        // gone from the screen too.
        f.frame();
        EXPECT_FALSE(f.shows("Photo")) << c.label;
    }
}

TEST(AttachSheet, ChosenFilesBecomePendingAttachments)
{
    ViewFixture f({ 300, 780 });
    show_sheet(f);
    auto dir = fs::temp_directory_path() / "moravine-attach-sheet";
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the contents are on
    // disk before the sheet is used.
    std::ofstream(dir / "a.txt") << "a";
    std::ofstream(dir / "b.txt") << "b";
    // This is one answer holding two paths, as if both files were chosen in a single dialog.
    f.desktop().dialog_answers = { { dir / "a.txt", dir / "b.txt" } };
    ASSERT_TRUE(f.click("File"));
    EXPECT_EQ(f.app().conversation.attachments.size(), 2u);
    fs::remove_all(dir);
}

TEST(AttachSheet, ButtonsTakeTheSheetsWidthAndTheXCloses)
{
    ViewFixture f({ 300, 780 });
    show_sheet(f);
    // The content is the window less 84, at least 220.
    for (char const* label : { "Photo", "Video", "File" }) {
        auto button = f.screen().widget_of(label);
        ASSERT_TRUE(button) << label;
        // 300 - 84 = 216 falls below the minimum, so the buttons are 220 wide.
        EXPECT_FLOAT_EQ(button->rect.width(), 220) << label;
        EXPECT_FLOAT_EQ(button->rect.height(), 46) << label;
    }
    ASSERT_TRUE(f.click("Close"));
    EXPECT_FALSE(f.app().account.attach_menu_open);
    // Closing by the X goes no further: no file dialog was opened on the way.
    EXPECT_TRUE(f.desktop().dialog_calls.empty());
}

}
}

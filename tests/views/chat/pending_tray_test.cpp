/*
 * Checks the tray of files waiting to be sent, from the size texts up to posting. The fixture
 * signs in, opens room 7, draws the composer panel and writes real files into a temporary
 * directory. Tests push sources straight into the conversation's attachments, run frames so the
 * chips are drawn, then click and look at that same list or at the requests recorded by the fake
 * net. The click rules are also tested without a window, by passing a click record to
 * apply_tray_clicks.
 */
#include "views/chat/composer.h"
#include "views/chat/pending_tray.h"

#include "net/rest/files.h"
#include "views/view_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(PendingTray, SizeTextsChangeUnitAtTheBinaryBoundaries)
{
    struct Case {
        std::uint64_t bytes;
        char const* text;
    };
    // Each pair sits on either side of a unit change: 1023 is still bytes and 1024 is 1 KB. One
    // byte short of a megabyte stays in KB and rounds up to 1024 KB, while 10 MB plus 524'288
    // bytes, half a megabyte, gives 10.5 MB.
    for (auto const& c : std::vector<Case> {
             { 0, "0 B" }, { 1023, "1023 B" }, { 1024, "1 KB" }, { 1'048'575, "1024 KB" }, { 1'048'576, "1.0 MB" },
             { 10 * 1'048'576 + 524'288, "10.5 MB" } }) {
        EXPECT_EQ(chat::file_size_text(c.bytes), c.text) << c.bytes;
    }
}

struct TrayFixture : ::testing::Test {
    TrayFixture()
    {
        views_test::signed_in(f.app());
        f.app().conversation.open_chat = app::ChatTarget::room(7);
        f.show([](app::App& app, ui::Ui& ui) { chat::composer_panel(app, ui); });
        // The process id keeps test processes that run side by side out of each other's directory,
        // since the destructor deletes the whole tree.
        dir = std::filesystem::temp_directory_path() / ("moravine-tray-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~TrayFixture() override { std::filesystem::remove_all(dir); }

    std::filesystem::path file(std::string const& name, std::size_t bytes)
    {
        auto path = dir / name;
        std::ofstream(path) << std::string(bytes, 'x');
        return path;
    }
    void add(net::AttachmentSource source) { f.app().conversation.attachments.push_back({ {}, std::move(source) }); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto const& a : f.app().conversation.attachments)
            out.push_back(chat::attachment_name(a.source));
        return out;
    }

    // Mutable because names() is const but has to reach the attachments through f.app().
    mutable views_test::ViewFixture f;
    std::filesystem::path dir;
};

TEST_F(TrayFixture, ChipsShowNameAndSizeAndAVanishedFileStaysAtZero)
{
    add(net::PathSource { file("notes.txt", 1023) });
    auto gone = file("gone.pdf", 4096);
    add(net::PathSource { gone });
    add(net::MemorySource { "pasted-2026-01-01-120000.png", "image/png", std::string(2048, 'p') });
    // The path is already in the tray when the file goes, and no frame has been drawn yet. The
    // chip must survive with 0 B instead of dropping out or failing.
    std::filesystem::remove(gone);
    f.frames(3);
    EXPECT_TRUE(f.shows("3 file(s) attached \u2014 not sent yet"));
    EXPECT_TRUE(f.shows("notes.txt"));
    EXPECT_TRUE(f.shows("1023 B"));
    EXPECT_TRUE(f.shows("gone.pdf"));
    EXPECT_TRUE(f.shows("0 B"));
    // Long names are elided to fit the chip.
    EXPECT_TRUE(f.screen().shows_containing("pasted-2026"));
    EXPECT_TRUE(f.shows("2 KB"));
    EXPECT_TRUE(f.shows("Press Send to post them with your message."));
}

TEST_F(TrayFixture, RemoveTakesOneChipAndRemoveAllEmptiesTheTray)
{
    add(net::PathSource { file("a.txt", 1) });
    add(net::PathSource { file("b.txt", 2) });
    add(net::PathSource { file("c.txt", 3) });
    f.frames(3);
    // The number in the id is the zero-based place in the list, so 1 is b.txt.
    ASSERT_TRUE(f.click_id("pending-remove-1"));
    EXPECT_EQ(names(), (std::vector<std::string> { "a.txt", "c.txt" }));
    f.frames(2);
    EXPECT_TRUE(f.shows("2 file(s) attached \u2014 not sent yet"));
    ASSERT_TRUE(f.click("Remove all"));
    EXPECT_TRUE(f.app().conversation.attachments.empty());
    f.frames(3);
    EXPECT_FALSE(f.shows("Remove all"));
}

TEST(PendingTrayClicks, RemoveAllWinsOverARemoveInTheSameFrame)
{
    std::vector<app::PendingAttachment> pending(3);
    // Remove all is applied first and leaves nothing for index 1 to refer to.
    chat::apply_tray_clicks({ .remove_all = true, .remove = 1 }, pending);
    EXPECT_TRUE(pending.empty());
    std::vector<app::PendingAttachment> kept(3);
    kept[0].source = net::MemorySource { "a", "", "" };
    kept[1].source = net::MemorySource { "b", "", "" };
    kept[2].source = net::MemorySource { "c", "", "" };
    chat::apply_tray_clicks({ .remove = 1 }, kept);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(chat::attachment_name(kept[0].source), "a");
    EXPECT_EQ(chat::attachment_name(kept[1].source), "c");
    chat::apply_tray_clicks({ .remove = 5 }, kept);
    EXPECT_EQ(kept.size(), 2u) << "an index past the end removes nothing";
}

}

namespace {

TEST_F(TrayFixture, EnterAndSendPostPendingFilesWithoutText)
{
    for (bool by_button : { false, true }) {
        SCOPED_TRACE(by_button ? "Send button" : "Enter");
        // Both passes share one fixture. Without clearing, the second pass would still find the
        // first pass's request and count two.
        f.net().commands.clear();
        f.app().account.pending_uploads.clear();
        add(net::MemorySource { "pasted.png", "image/png", "png" });
        f.frames(3);
        if (by_button) {
            ASSERT_TRUE(f.click("Send"));
        } else {
            // The click puts the focus in the field, which Enter needs to reach the composer.
            ASSERT_TRUE(f.click_id(chat::composer_field_name));
            f.press(ui::Key::Enter);
        }
        auto sent = f.net().requests<net::rest::SendAttachments>();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].files.size(), 1u);
        EXPECT_FALSE(sent[0].message);
        EXPECT_TRUE(f.app().conversation.attachments.empty());
    }
}

}

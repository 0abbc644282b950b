/*
 * These tests drive attaching files to a conversation through an app with no real window, network
 * or dialogs. Files come in as paths, drops, clipboard contents or dialog answers, and what is
 * accepted ends up in the conversation's attachment list, while a refusal leaves a message in the
 * queued status. Previews of files on disk arrive later, through a decoder thread and a channel,
 * so a test has to collect them before looking. The fakes for the GUI, the desktop and the network
 * are filled in before a call and read after it. A queued message stays until it is reset, so
 * tests clear it between steps that expect the same text.
 */
#include "helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <sys/stat.h>

namespace app::testing {
namespace {

namespace fs = std::filesystem;

class Attachments : public ::testing::Test {
protected:
    // The process id and the test's name make the directory unique, so test processes running side
    // by side don't touch each other's files. Room 1 is opened here because drops and dialogs need
    // a conversation to attach to; tests that need another state change it themselves.
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("moravine-attach-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        app().conversation.open_chat = ChatTarget::room(1);
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the links to
    // /dev/zero made by some tests leave the device alone.
    void TearDown() override { fs::remove_all(m_dir); }

    // The stream is a temporary that is closed at the end of its statement, so the bytes are on
    // disk before the path is returned. The default content is one byte, which keeps the file from
    // being empty.
    fs::path file(std::string const& name, std::string const& bytes = "x")
    {
        auto path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Special files that would block or never end if they were read.
    fs::path named_pipe(std::string const& name)
    {
        auto path = m_dir / name;
        // This has to be an EXPECT: the ASSERT macros return without a value, which does not
        // compile in a function that returns a path.
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    fs::path link_to_zeros(std::string const& name)
    {
        auto path = m_dir / name;
        fs::create_symlink("/dev/zero", path);
        return path;
    }
    // Starts from an empty file and stretches it, which fills the rest with zeros. A file of just
    // over ten mebibytes gets its exact size without the test having to build that content in
    // memory.
    fs::path sized_file(std::string const& name, std::uintmax_t size)
    {
        auto path = file(name, "");
        fs::resize_file(path, size);
        return path;
    }

    App& app() { return *m_headless.app; }
    FakeGui& gui() { return m_headless.gui(); }
    FakeDesktop& desktop() { return m_headless.desktop(); }
    // This is a reference to the live field, not a copy, so each call shows the current state. An
    // empty value means that nothing has been refused since the last reset.
    std::optional<QueuedStatus> const& refusal() { return app().queued_status; }
    // Takes decoded pictures until the entry has its preview, for at most
    // five seconds.
    bool wait_for_preview(std::size_t index)
    {
        for (int i = 0; i < 1000; ++i) {
            // Finished pictures reach their entries only when this is called on the test's own
            // thread, so sleeping alone would never make the preview appear.
            app().take_decoded_images();
            if (app().conversation.attachments.at(index).preview)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    HeadlessApp m_headless;
    fs::path m_dir;
};

TEST_F(Attachments, TheEleventhIsRefused)
{
    // The same path is added again and again, which also shows that duplicates are accepted and
    // that each one counts towards the limit.
    auto path = file("a.txt");
    for (int i = 0; i < 10; ++i)
        app().add_attachment(gui(), net::PathSource { path });
    // Checked before the eleventh, so the message expected below can only come from that last
    // call.
    EXPECT_FALSE(refusal().has_value());
    app().add_attachment(gui(), net::PathSource { path });
    EXPECT_EQ(app().conversation.attachments.size(), 10u);
    EXPECT_EQ(refusal(), (QueuedStatus { "10 files at a time is the limit", StatusKind::Error }));
}

TEST_F(Attachments, SizeLimitIsTenMebibytesInclusive)
{
    // 10 * 1024 * 1024 is 10'485'760, the largest size accepted. The next file has one byte more
    // and is refused, and the list stays at one entry.
    app().add_attachment(gui(), net::PathSource { sized_file("exact.bin", 10'485'760) });
    EXPECT_EQ(app().conversation.attachments.size(), 1u);
    EXPECT_FALSE(refusal().has_value());

    app().add_attachment(gui(), net::PathSource { sized_file("over.bin", 10'485'761) });
    EXPECT_EQ(app().conversation.attachments.size(), 1u);
    EXPECT_EQ(refusal(), (QueuedStatus { "File is too large (max 10.0 MB).", StatusKind::Error }));

    // The in-memory case expects the same text as the file before it. Without this reset the old
    // message would satisfy the check even if nothing had been refused.
    app().queued_status.reset();
    // Bytes held in memory have no file whose size could be looked up, so the limit has to be
    // applied to the length of the string as well.
    app().add_attachment(gui(), net::MemorySource { "big.bin", "", std::string(10'485'761, 'x') });
    EXPECT_EQ(refusal(), (QueuedStatus { "File is too large (max 10.0 MB).", StatusKind::Error }));
    EXPECT_EQ(app().conversation.attachments.size(), 1u);
}

// Only regular files are attached, links followed: a named pipe would hold
// whoever reads it until someone writes, and a device may never end. Each
// refusal says why, and none of them opens the file.
TEST_F(Attachments, SpecialFilesAndUnreadablePathsAreRefused)
{
    auto pipe = named_pipe("pipe.png");
    auto zeros = link_to_zeros("zeros.png");
    auto folder = m_dir / "holiday.jpg";
    fs::create_directories(folder);
    auto dangling = m_dir / "dangling.png";
    // A link may be created before its target exists. Since links are followed, this one is
    // reported as a missing file, under the link's own name and not the target's.
    fs::create_symlink(m_dir / "nowhere.png", dangling);
    struct Case {
        fs::path path;
        char const* refusal;
    };
    // The messages use only the last part of the path, so /dev/null appears as "null". A folder
    // gets its own wording even when its name ends like a picture's.
    Case const cases[] = {
        { pipe, "pipe.png is not a regular file" },
        { zeros, "zeros.png is not a regular file" },
        { "/dev/null", "null is not a regular file" },
        { folder, "holiday.jpg is a folder, not a file" },
        { m_dir / "missing.bin", "Could not read missing.bin: No such file or directory" },
        { dangling, "Could not read dangling.png: No such file or directory" },
    };
    for (auto const& c : cases) {
        // Each round starts with no message, so a case that refuses nothing fails here and cannot
        // pass on the text of the round before.
        app().queued_status.reset();
        app().add_attachment(gui(), net::PathSource { c.path });
        EXPECT_EQ(refusal(), (QueuedStatus { c.refusal, StatusKind::Error })) << c.path;
    }
    EXPECT_TRUE(app().conversation.attachments.empty());

    // A link to a regular file is that file.
    auto photo = file("photo.bmp", bmp_bytes(4, 4));
    // The link has a name of its own but leads to a regular file, so it is accepted where the
    // links to a device and to nothing were refused.
    fs::create_symlink(photo, m_dir / "link.bmp");
    app().add_attachment(gui(), net::PathSource { m_dir / "link.bmp" });
    EXPECT_EQ(app().conversation.attachments.size(), 1u);
}

// The preview of a file on disk is read on the thread "decode" from the
// opened descriptor: a picture swapped for a pipe or a device, or grown past
// the limit, after it was attached gets no preview, and nothing waits for it.
TEST_F(Attachments, ThePreviewReaderTakesOnlyRegularFilesWithinTheLimit)
{
    auto pipe = named_pipe("pipe.png");
    auto zeros = link_to_zeros("zeros.png");
    // One byte above the limit, as if the file had grown after it was attached. The job goes
    // straight to the decoder here, so the check made when attaching plays no part.
    auto grown = sized_file("grown.bmp", max_attachment_bytes + 1);
    auto kept = file("kept.bmp", bmp_bytes(4, 4));

    auto [jobs, job_queue] = net::make_channel<ImageJob>();
    auto [result_queue, results] = net::make_channel<DecodedImage>();
    // The good picture is sent last. Its preview can only come out if the pipe, the endless device
    // and the oversized file before it did not stop or block the loop.
    for (auto const& path : { pipe, zeros, grown, kept })
        jobs.send(image_job::Preview { path, path.filename().string() });
    // The decoder runs on this same thread, so nobody could close the channel once it has started.
    // It must be closed before the call.
    jobs.close();
    // Run here, it returns once the queue is empty.
    image_decoder_thread(std::move(job_queue), std::move(result_queue), m_headless.harness.gui);

    auto decoded = results.drain();
    // Four jobs went in and one result comes out: a job that is turned down sends nothing back,
    // not even an empty preview.
    ASSERT_EQ(decoded.size(), 1u);
    auto const& preview = std::get<decoded_image::Preview>(decoded[0]);
    EXPECT_EQ(preview.path, kept);
    EXPECT_EQ(preview.texture->name(), "pending-kept.bmp");
}

// The file name has a say in what is previewed: "photo.BMP" counts despite its capitals, while
// "notes.txt" gets no preview although it holds bitmap bytes. Having no preview is not a refusal,
// so all five files are attached.
TEST_F(Attachments, OnlyDecodablePicturesGetAPreview)
{
    app().add_attachment(gui(), net::PathSource { file("photo.BMP", bmp_bytes(400, 200)) });
    app().add_attachment(gui(), net::PathSource { file("icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>") });
    app().add_attachment(gui(), net::PathSource { file("anim.gif", "GIF89a") });
    app().add_attachment(gui(), net::PathSource { file("shot.heic", "....ftypheic") });
    app().add_attachment(gui(), net::PathSource { file("notes.txt", bmp_bytes(2, 2)) });
    ASSERT_EQ(app().conversation.attachments.size(), 5u);
    // The picture on disk is read and decoded on the thread "decode": none
    // of it happened on this thread, and the preview comes with the decoded
    // pictures a later frame takes.
    EXPECT_EQ(app().conversation.attachments[0].preview, nullptr);
    ASSERT_TRUE(wait_for_preview(0));

    auto const& preview = app().conversation.attachments[0].preview;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->name(), "pending-photo.BMP");
    // The picture of 400 by 200 is shrunk to a width of 160. That is a factor of 0.4, so the
    // height becomes 80 and the proportions are kept.
    EXPECT_EQ(preview->width(), 160u);
    EXPECT_EQ(preview->height(), 80u);
    EXPECT_EQ(static_cast<FakeTexture const&>(*preview).mipmaps, Mipmaps::None);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(app().conversation.attachments[i].preview, nullptr) << i;
}

// The result holds either the name to show or the reason why files can't go there. Each step
// changes one condition and puts it back before the next, so a reason can be traced to a single
// cause.
TEST_F(Attachments, TargetNamesWhereFilesWouldGo)
{
    records::RoomInfo den;
    den.id = 1;
    den.name = "Den";
    app().account.rooms = { den };
    EXPECT_EQ(app().attach_target().value(), "Den");
    // Room 2 is not in the account's list. It is still a valid target, but its name is empty, so
    // callers must cope with a value that has no text.
    app().conversation.open_chat = ChatTarget::room(2);
    EXPECT_EQ(app().attach_target().value(), "");

    app().conversation.open_chat = ChatTarget::private_chat("db-4");
    records::ConversationSummary peer;
    peer.peer_id = "db-4";
    peer.peer_name = "Four";
    app().account.conversations = { peer };
    EXPECT_EQ(app().attach_target().value(), "Four");
    // The conversation still exists and has a name, but the block takes precedence and the name is
    // no longer returned.
    app().account.messaging_blocked.insert("db-4");
    EXPECT_EQ(app().attach_target().error(), "Files can't be sent here");

    app().conversation.open_chat = ChatTarget::room(1);
    // Room 1 stays open underneath. The settings page, like the admin page below, covers the
    // conversation, so there is no target while it is shown.
    app().account.settings_open = true;
    EXPECT_EQ(app().attach_target().error(), "Open a conversation to attach files");
    app().account.settings_open = false;
    app().account.admin_open = true;
    EXPECT_EQ(app().attach_target().error(), "Open a conversation to attach files");
    app().account.admin_open = false;
    app().conversation.open_chat = ChatTarget::none();
    EXPECT_EQ(app().attach_target().error(), "Open a conversation to attach files");
}

TEST_F(Attachments, DroppedFilesNeedAnOpenConversation)
{
    auto a = file("a.txt");
    gui().dropped_files = { a };
    app().conversation.open_chat = ChatTarget::none();
    app().attach_dropped_files(gui());
    EXPECT_TRUE(app().conversation.attachments.empty());
    EXPECT_EQ(refusal(), (QueuedStatus { "Open a conversation to attach files", StatusKind::Error }));

    app().queued_status.reset();
    app().conversation.open_chat = ChatTarget::private_chat("Guest");
    app().account.messaging_blocked.insert("Guest");
    gui().dropped_files = { a };
    app().attach_dropped_files(gui());
    EXPECT_TRUE(app().conversation.attachments.empty());
    EXPECT_EQ(refusal(), (QueuedStatus { "Files can't be sent here", StatusKind::Error }));

    app().queued_status.reset();
    app().conversation.open_chat = ChatTarget::room(1);
    // The oversized file stands in the middle on purpose: it is refused with a message, but the
    // files before and after it are still attached, giving two entries.
    gui().dropped_files = { a, sized_file("big.bin", 10'485'761), file("b.txt") };
    app().attach_dropped_files(gui());
    ASSERT_EQ(app().conversation.attachments.size(), 2u);
    EXPECT_EQ(std::get<net::PathSource>(app().conversation.attachments[1].source).path.filename(), "b.txt");
    EXPECT_EQ(refusal(), (QueuedStatus { "File is too large (max 10.0 MB).", StatusKind::Error }));

    // Nothing dropped this frame: nothing happens, not even a refusal.
    app().queued_status.reset();
    // The list of dropped files is not cleared by the test, so this also relies on the call above
    // having taken it. Files left over would bring a refusal now that no conversation is open.
    app().conversation.open_chat = ChatTarget::none();
    app().attach_dropped_files(gui());
    EXPECT_FALSE(refusal().has_value());
}

TEST_F(Attachments, PastingFilesSkipsFoldersAndMissingPaths)
{
    auto folder = m_dir / "folder";
    fs::create_directories(folder);
    // The folder and the missing path are left out without stopping the paste. The usable file
    // between them wins over the picture that is also on the clipboard, so there is one entry and
    // not two.
    gui().clipboard_paths = { folder, file("keep.txt"), m_dir / "gone.txt" };
    gui().clipboard_picture = RgbaImage { 1, 1, { 1, 2, 3, 4 } };
    EXPECT_TRUE(app().paste_from_clipboard(gui()));
    ASSERT_EQ(app().conversation.attachments.size(), 1u);
    EXPECT_EQ(std::get<net::PathSource>(app().conversation.attachments[0].source).path.filename(), "keep.txt");

    // Only folders: the picture is taken instead.
    gui().clipboard_paths = { folder };
    // The picture set earlier is still on the clipboard. With no usable file among the paths it
    // becomes the second entry.
    EXPECT_TRUE(app().paste_from_clipboard(gui()));
    EXPECT_EQ(app().conversation.attachments.size(), 2u);
}

TEST_F(Attachments, PastingAScreenshotAttachesAPngFromMemory)
{
    // The file name carries a time of day, so the zone is fixed to keep the expected name the same
    // on every machine.
    ScopedTimeZone zone("UTC0");
    // This is 42'645 seconds after midnight, which is 11 hours, 50 minutes and 45 seconds and
    // gives the "115045" in the name.
    m_headless.harness.clock->wall = std::chrono::system_clock::time_point(std::chrono::seconds(1'767'268'245));
    // Four bytes for each of the 2 * 2 pixels make the 16 bytes that a picture of this size needs.
    RgbaImage shot { 2, 2, std::vector<std::uint8_t>(16, 200) };
    gui().clipboard_picture = shot;
    EXPECT_TRUE(app().paste_from_clipboard(gui()));
    ASSERT_EQ(app().conversation.attachments.size(), 1u);
    auto const& source = std::get<net::MemorySource>(app().conversation.attachments[0].source);
    EXPECT_EQ(source.name, "pasted-20260101-115045.png");
    EXPECT_EQ(source.mime, "image/png");
    // The bytes are a PNG that decodes back to the picture.
    auto decoded = net::decode_picture(source.bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 2u);
    // No waiting is needed here, unlike for a file on disk: the preview of a pasted picture is
    // there as soon as the paste returns.
    ASSERT_NE(app().conversation.attachments[0].preview, nullptr);
    EXPECT_EQ(app().conversation.attachments[0].preview->name(), "pending-pasted-20260101-115045.png");
}

TEST_F(Attachments, PastingNothingUsableAttachesNothing)
{
    struct Case {
        char const* name;
        std::optional<RgbaImage> picture;
    };
    // A picture of 2 by 2 needs 16 bytes, so 15 are too few. The picture of 0 by 0 has exactly the
    // zero bytes its size calls for, so comparing the lengths is not enough to reject it.
    Case const cases[] = {
        { "empty clipboard", std::nullopt },
        { "short pixel buffer", RgbaImage { 2, 2, std::vector<std::uint8_t>(15, 1) } },
        { "no size", RgbaImage { 0, 0, {} } },
    };
    for (auto const& c : cases) {
        gui().clipboard_paths.clear();
        gui().clipboard_picture = c.picture;
        EXPECT_FALSE(app().paste_from_clipboard(gui())) << c.name;
    }
    EXPECT_TRUE(app().conversation.attachments.empty());
}

TEST_F(Attachments, DialogsUseTheirTitlesAndFilters)
{
    auto a = file("a.mov");
    auto b = file("b.png", bmp_bytes(2, 2));
    // The answers are used up in order, one for each dialog. The empty one stands for a cancelled
    // dialog, so the four dialogs give 1 + 1 + 2 + 0 = 4 attachments.
    desktop().dialog_answers = { { a }, { b }, { a, b }, {} };
    app().pick_media_to_attach(gui(), MediaKind::Videos);
    app().pick_media_to_attach(gui(), MediaKind::Pictures);
    app().pick_files_to_attach(gui());
    app().pick_files_to_attach(gui());
    EXPECT_EQ(app().conversation.attachments.size(), 4u);

    auto const& calls = desktop().dialog_calls;
    ASSERT_EQ(calls.size(), 4u);
    for (auto const& call : calls) {
        EXPECT_EQ(call.kind, "files");
        EXPECT_EQ(call.title, "Attach files");
    }
    ASSERT_TRUE(calls[0].filter.has_value());
    EXPECT_EQ(calls[0].filter->name, "Videos");
    EXPECT_EQ(calls[0].filter->extensions, (std::vector<std::string> { "mp4", "mov", "m4v", "webm", "mkv", "avi" }));
    ASSERT_TRUE(calls[1].filter.has_value());
    EXPECT_EQ(calls[1].filter->name, "Pictures");
    EXPECT_EQ(calls[1].filter->extensions,
        (std::vector<std::string> { "png", "jpg", "jpeg", "webp", "gif", "bmp", "heic" }));
    // The general file dialog leaves the filter out altogether, so files of any type can be
    // chosen.
    EXPECT_FALSE(calls[2].filter.has_value());
}

TEST_F(Attachments, SaveAndProfilePhotoDialogs)
{
    records::FileRef shared { 5, "../../evil/report.pdf", "application/pdf", 100, {}, {} };
    // An empty answer is a cancelled dialog. In order they serve a cancelled and a completed save,
    // a cancelled and a completed profile photo, and the data export, so the calls below must keep
    // this order.
    desktop().dialog_answers = { {}, { "/home/u/report.pdf" }, {}, { "/home/u/me.jpg" }, { "/home/u/data.json" } };

    app().save_attachment(shared);
    // Cancelling must not reach the network. The single request counted after the second save
    // therefore belongs to the path that was chosen.
    EXPECT_TRUE(m_headless.net().requests<net::rest::SaveFile>().empty());
    app().save_attachment(shared);
    auto saved = m_headless.net().requests<net::rest::SaveFile>();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].file.id, 5);
    EXPECT_EQ(saved[0].path, fs::path("/home/u/report.pdf"));
    // Another user's file name is proposed only as a plain base name.
    EXPECT_EQ(desktop().dialog_calls[0].title, "Save attachment");
    EXPECT_EQ(desktop().dialog_calls[0].default_name, "report.pdf");

    // The old message is there to tell the two outcomes apart: cancelling leaves it alone, while
    // choosing a photo clears it and marks the upload as running.
    app().account.profile_form.message = "old";
    app().pick_profile_photo();
    EXPECT_FALSE(app().account.profile_form.photo_uploading);
    EXPECT_EQ(app().account.profile_form.message, std::optional<std::string>("old"));
    app().pick_profile_photo();
    EXPECT_TRUE(app().account.profile_form.photo_uploading);
    EXPECT_FALSE(app().account.profile_form.message.has_value());
    ASSERT_EQ(m_headless.net().requests<net::rest::UploadProfilePhoto>().size(), 1u);
    // The two save dialogs have the indexes 0 and 1, so index 2 is the first photo dialog. It asks
    // for a single file, and its filter lacks the "heic" that the attachment filter has.
    auto const& photo_call = desktop().dialog_calls[2];
    EXPECT_EQ(photo_call.kind, "file");
    EXPECT_EQ(photo_call.title, "Choose a profile photo");
    EXPECT_EQ(photo_call.filter->extensions, (std::vector<std::string> { "png", "jpg", "jpeg", "webp", "gif", "bmp" }));

    app().export_my_data();
    EXPECT_EQ(desktop().dialog_calls.back().title, "Save data");
    EXPECT_EQ(desktop().dialog_calls.back().default_name, "moravine-data.json");
    ASSERT_EQ(m_headless.net().requests<net::rest::ExportMyData>().size(), 1u);
    EXPECT_EQ(m_headless.net().requests<net::rest::ExportMyData>()[0].path, fs::path("/home/u/data.json"));
}

// The dialogs do not block: an answer that comes frames later is applied
// then, to what was asked at the time.
TEST_F(Attachments, DialogAnswersArriveLaterAndApplyToWhatWasAsked)
{
    // From here on the desktop keeps each dialog open in its list until the test answers it,
    // instead of replying at once.
    desktop().hold_dialogs = true;
    auto a = file("a.txt");
    records::FileRef shared { 9, "notes.txt", "text/plain", 4, {}, {} };

    app().pick_files_to_attach(gui());
    app().save_attachment(shared);
    ASSERT_EQ(desktop().held_dialogs.size(), 2u);
    // A frame with both dialogs still open must change nothing and must not lose either of them.
    app().logic(gui());
    EXPECT_TRUE(app().conversation.attachments.empty());

    // Answered in the other order; each keeps its own use.
    desktop().held_dialogs[1].answer(std::vector<fs::path> { "/chosen/notes.txt" });
    desktop().held_dialogs[0].answer(std::vector<fs::path> { a });
    app().logic(gui());
    EXPECT_EQ(app().conversation.attachments.size(), 1u);
    auto saved = m_headless.net().requests<net::rest::SaveFile>();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].path, fs::path("/chosen/notes.txt"));
    // A dialog that has been answered must also leave the list of pending ones, or later frames
    // would go on looking at it.
    EXPECT_TRUE(app().account.file_dialogs.empty());
}

TEST_F(Attachments, DialogFailuresConversationSwitchesAndSignOutsLoseNothingElse)
{
    desktop().hold_dialogs = true;
    auto a = file("a.txt");

    // No dialog: the reason shows, nothing is attached.
    app().pick_files_to_attach(gui());
    // A dialog that fails is not the same as one that is cancelled: it answers with an error, and
    // the text of that error is shown to the user.
    desktop().held_dialogs.back().answer(util::unexpected(std::string("No file dialog is available on this desktop.")));
    app().logic(gui());
    // After a frame the message is read from the status itself, not from the queued one that the
    // tests without a frame look at.
    EXPECT_EQ(app().status.text, std::optional<std::string>("No file dialog is available on this desktop."));
    EXPECT_EQ(app().status.kind, StatusKind::Error);

    // Chosen for a conversation that is no longer open.
    app().pick_files_to_attach(gui());
    // The files were asked for in room 1. Attaching them now would put them into room 77, so the
    // choice is dropped and the user is told.
    app().conversation.open_chat = ChatTarget::room(77);
    desktop().held_dialogs.back().answer(std::vector<fs::path> { a });
    app().logic(gui());
    EXPECT_TRUE(app().conversation.attachments.empty());
    EXPECT_EQ(app().status.text, std::optional<std::string>("Nothing was attached: another conversation is open now."));

    // Asked before a sign-out: the answer is dropped.
    app().save_attachment({ 3, "x.pdf", "application/pdf", 1, {}, {} });
    // The sign-out comes between the question and the answer. The path that arrives afterwards
    // must not start a download for the account that has left.
    app().sign_out();
    desktop().held_dialogs.back().answer(std::vector<fs::path> { "/chosen/x.pdf" });
    app().logic(gui());
    EXPECT_TRUE(m_headless.net().requests<net::rest::SaveFile>().empty());
}

}
}

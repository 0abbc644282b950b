/*
 * Checks how the client fetches pictures, file images and saved files, judged by the events a
 * request posts, the log the loopback service keeps and the files left on disk. A test may install
 * a fault rule, runs a request to its end through the fixture, then compares event kinds, texts
 * and bytes. Since `only` demands exactly one matching log entry, tests that loop over cases clear
 * the log before each run. Size limits are probed on both sides of the boundary, and with bodies
 * far too large to be sent in full.
 */
#include "rest_harness.h"

#include "net/rest/files.h"
#include "net/rest_helpers.h"

#include <fmt/format.h>

#include <fstream>

namespace {

using namespace resttest;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;
using protocol::ClientMessage;

// Describes a text file the demo service already holds under id 2, so saving it needs no upload
// first. The two empty fields are the picture dimensions, which a text file lacks.
records::FileRef notes_file()
{
    return { 2, "notes.txt", "text/plain", 26, std::nullopt, std::nullopt };
}

// Describes the demo picture with id 1. The oversize test reuses its path, /files/1, for replies
// made by fault rules, so the bytes received there are not the picture's own.
records::FileRef picture_file()
{
    return { 1, "sunrise.png", "image/png", 0, 96, 64 };
}

net::MemorySource memory(std::string name, std::string mime, std::string bytes)
{
    return { std::move(name), std::move(mime), std::move(bytes) };
}

TEST_F(RestFixture, PicturesCarryTheTokenOnlyToTheServicesPreviewProxy)
{
    // Read directly from the service rather than through the client under test, so the bytes
    // compared below come from an independent path.
    auto avatar = service.request("GET", "/uploads/avatars/1.png").body;
    ASSERT_FALSE(avatar.empty());
    struct Case {
        std::string url;
        std::string path;
        std::string authorization;
    };
    // The first three spellings, relative, rooted and absolute, must all reach the same path
    // without a token. Only the preview path gets one, so being on the service's own origin is not
    // enough to earn the token.
    std::vector<Case> cases {
        { "uploads/avatars/1.png", "/uploads/avatars/1.png", "" },
        { "/uploads/avatars/1.png", "/uploads/avatars/1.png", "" },
        { service.base_url() + "/uploads/avatars/1.png", "/uploads/avatars/1.png", "" },
        { "/link-preview/image/1", "/link-preview/image/1", "bearer" },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.url);
        forget_requests();
        auto events = run(rest::FetchPicture { one.url });
        ASSERT_EQ(kinds(events), Kinds { "PictureBytes" });
        // The text exactly as requested: the App keys its pictures by it.
        EXPECT_EQ(event_at<event::PictureBytes>(events, 0).url, one.url);
        EXPECT_FALSE(event_at<event::PictureBytes>(events, 0).bytes.empty());
        // The reference bytes are the avatar's, so the preview image is checked only for being
        // non-empty.
        if (one.path.starts_with("/uploads")) {
            EXPECT_EQ(event_at<event::PictureBytes>(events, 0).bytes, avatar);
        }
        EXPECT_EQ(only("GET", one.path).authorization, one.authorization);
    }

    // A missing picture, or a failing host, ends without an event.
    EXPECT_TRUE(run(rest::FetchPicture { "/uploads/avatars/99.png" }).empty());
    EXPECT_TRUE(run(rest::FetchPicture { "" }).empty());
    // An empty url still produces a request: it resolves to the root of the service, which is why
    // one GET of "/" is expected although no event came.
    EXPECT_EQ(recorded("GET", "/").size(), 1u);

    // Plain http to another host is not fetched at all.
    forget_requests();
    EXPECT_TRUE(run(rest::FetchPicture { service.alt_base_url() + "/uploads/avatars/1.png" }).empty());
    EXPECT_TRUE(recorded().empty());
}

TEST_F(RestFixture, PicturesAboveTheSizeCapAreDropped)
{
    // Exactly the cap, the largest body that must still arrive. The second half adds a single byte
    // to the same body and expects it to be dropped without an event.
    std::string const at_cap(net::max_picture_bytes, 'x');
    fault(R"({"target":"http","action":"status","status":200,"path":"/uploads/big.png","content_type":"image/png","body":")" + at_cap + "\"}");
    auto events = run(rest::FetchPicture { "/uploads/big.png" });
    ASSERT_EQ(kinds(events), Kinds { "PictureBytes" });
    EXPECT_EQ(event_at<event::PictureBytes>(events, 0).bytes.size(), net::max_picture_bytes);

    // Both rules name the same path, so the first is removed before the longer body is installed.
    ASSERT_TRUE(service.clear_faults());
    fault(R"({"target":"http","action":"status","status":200,"path":"/uploads/big.png","content_type":"image/png","body":")" + at_cap + "y\"}");
    EXPECT_TRUE(run(rest::FetchPicture { "/uploads/big.png" }).empty());
}

TEST_F(RestFixture, OversizedPicturesStopDuringTheDownload)
{
    // Far more than either cap, so a download that ran to the end would show
    // in what the service managed to send.
    constexpr std::size_t huge = 256u * 1024 * 1024;
    struct Case {
        net::RestRequest request;
        std::string path;
        std::string framing;
        // The one ErrorNotice text, or empty for no event at all.
        std::string text;
    };
    // The limit has to hold for both framings. A chunked reply does not announce its total, so
    // there the client can only notice the excess by counting what arrives. Pictures fail
    // silently, while file images report the limit in an ErrorNotice.
    std::vector<Case> const cases {
        { rest::FetchPicture { "/uploads/big.png" }, "/uploads/big.png", "chunked", "" },
        { rest::FetchPicture { "/uploads/big.png" }, "/uploads/big.png", "length", "" },
        { rest::FetchFileImage { picture_file(), true }, "/files/1", "chunked", "The download is too large (max 64.0 MB)." },
        { rest::FetchFileImage { picture_file(), false }, "/files/1", "length", "The download is too large (max 64.0 MB)." },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.path + " " + one.framing);
        begin_case(fmt::format(R"({{"target":"http","action":"large","path":"{}","framing":"{}","size":{}}})", one.path, one.framing, huge));
        auto events = run(one.request);
        if (one.text.empty()) {
            EXPECT_TRUE(events.empty()) << kinds(events).size();
        } else {
            ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
            EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, one.text);
        }
        // The client can finish before the service notices the broken connection, so the log is
        // polled until the end of the body is noted.
        auto sent = when_body_ended("GET", one.path);
        EXPECT_EQ(sent.body_end, "broken off");
        EXPECT_LT(sent.body_sent, static_cast<std::int64_t>(huge));
    }

    // A full-size picture above the small-picture cap is still shown.
    begin_case(R"({"target":"http","action":"large","path":"/files/1","framing":"chunked","size":9437184})");
    auto events = run(rest::FetchFileImage { picture_file(), true });
    ASSERT_EQ(kinds(events), Kinds { "FileImageBytes" });
    // The requested 9437184 bytes are 9 x 1024 x 1024, so the whole body must have come through,
    // not a cut one.
    EXPECT_EQ(event_at<event::FileImageBytes>(events, 0).bytes.size(), 9u * 1024 * 1024);
}

// Counterpart of the plain http case above: another origin is fetched when it uses https, but the
// token stays behind.
TEST_F(RestTlsFixture, AbsoluteHttpsPicturesElsewhereGoWithoutTheToken)
{
    // The second origin is another origin (another port) of the same test
    // service, so it can show what arrived there.
    auto elsewhere = service.alt_base_url() + "/uploads/avatars/2.png";
    // Guards the premise of the test. Over plain http the request would not be sent at all, and
    // the checks below would fail for a different reason.
    ASSERT_TRUE(elsewhere.starts_with("https://"));
    auto events = run(rest::FetchPicture { elsewhere });
    ASSERT_EQ(kinds(events), Kinds { "PictureBytes" });
    EXPECT_EQ(event_at<event::PictureBytes>(events, 0).url, elsewhere);
    auto sent = only("GET", "/uploads/avatars/2.png");
    EXPECT_EQ(sent.authorization, "");

    // Shows that the same client does send its token when the preview path asks for it, so the
    // empty value above is not due to a missing token.
    events = run(rest::FetchPicture { "/link-preview/image/1" });
    ASSERT_EQ(kinds(events), Kinds { "PictureBytes" });
    EXPECT_EQ(only("GET", "/link-preview/image/1").authorization, "bearer");
}

TEST_F(RestFixture, FileImagesAskForThumbnailsExceptOfAnimations)
{
    // No live session is passed, so the run ends in an ErrorNotice, yet the upload itself reaches
    // the service: the cases below fetch the stored file.
    auto uploaded = run_with(token_for("alice"),
        rest::SendAttachments { net::RoomTarget { 1 }, { memory("wave.gif", "image/gif", tiny_gif()) }, std::nullopt, std::nullopt, std::nullopt },
        std::nullopt);
    ASSERT_EQ(kinds(uploaded), Kinds { "ErrorNotice" });
    // Written by hand because no event delivered a record. It relies on the fresh service
    // numbering this upload 3, and 43 is the length of `tiny_gif`.
    auto gif = records::FileRef { 3, "wave.gif", "image/gif", 43, 1, 1 };

    struct Case {
        records::FileRef file;
        bool original;
        bool thumbnail;
    };
    // Only a preview of the still picture asks for a thumbnail. The GIF is fetched whole in both
    // modes.
    std::vector<Case> cases {
        { picture_file(), false, true },
        { picture_file(), true, false },
        { gif, false, false },
        { gif, true, false },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.file.filename + (one.original ? " original" : " preview"));
        forget_requests();
        auto events = run(rest::FetchFileImage { one.file, one.original });
        ASSERT_EQ(kinds(events), Kinds { "FileImageBytes" });
        auto const& image = event_at<event::FileImageBytes>(events, 0);
        EXPECT_EQ(image.file_id, one.file.id);
        EXPECT_EQ(image.original, one.original);
        EXPECT_FALSE(image.bytes.empty());
        auto sent = only("GET", "/files/" + std::to_string(one.file.id));
        // `text_of` gives an empty string for an absent field, so the empty expectation means that
        // no thumb parameter was sent.
        EXPECT_EQ(text_of(sent.query, "thumb"), one.thumbnail ? "2" : "");
        EXPECT_EQ(sent.authorization, "bearer");
    }

    // Unlike a missing picture, which ends silently, a missing file image is reported.
    auto events = run(rest::FetchFileImage { { 99, "x.png", "image/png", 1, std::nullopt, std::nullopt }, false });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Download failed: HTTP 404 Not Found");
}

TEST_F(RestFixture, SavedFilesGoExactlyWhereTheUserChose)
{
    auto chosen = scratch() / "chosen name.txt";
    auto events = run(rest::SaveFile { notes_file(), chosen });
    ASSERT_EQ(kinds(events), Kinds { "Notice" });
    EXPECT_EQ(event_at<event::Notice>(events, 0).text, "Saved notes.txt");
    EXPECT_EQ(file_content(chosen), "Agenda:\n1. Build\n2. Demo\n");

    // Saving again replaces the content.
    { std::ofstream(chosen) << "something much longer than the file itself, to be replaced"; }
    // The old text is longer than the file, so writing over it without truncating would leave a
    // tail that the next comparison catches.
    run(rest::SaveFile { notes_file(), chosen });
    EXPECT_EQ(file_content(chosen), "Agenda:\n1. Build\n2. Demo\n");

    // A name that another user gave the file never decides where it goes.
    auto named = rest::SendAttachments { net::RoomTarget { 1 }, { memory("../../escape.txt", "text/plain", "payload") },
        std::nullopt, std::nullopt, std::nullopt };
    // With a live session the upload ends in AttachmentsSent, which carries the file record needed
    // below. The receiving end is named so that it stays in scope during the run.
    auto [live, outgoing] = net::make_channel<ClientMessage>();
    auto sent = run_with(token_for("alice"), std::move(named), live);
    ASSERT_EQ(kinds(sent), Kinds { "AttachmentsSent" });
    auto uploaded = event_at<event::AttachmentsSent>(sent, 0).files.at(0);
    EXPECT_EQ(uploaded.filename, "../../escape.txt");
    // Two levels deep on purpose: joined to this folder, "../../escape.txt" would land directly in
    // the scratch folder, where the check below looks for it.
    auto inner = scratch() / "deep" / "inner";
    std::filesystem::create_directories(inner);
    events = run(rest::SaveFile { uploaded, inner / "mine.bin" });
    ASSERT_EQ(kinds(events), Kinds { "Notice" });
    EXPECT_EQ(event_at<event::Notice>(events, 0).text, "Saved ../../escape.txt");
    EXPECT_EQ(file_content(inner / "mine.bin"), "payload");
    EXPECT_FALSE(std::filesystem::exists(scratch() / "escape.txt"));
    // The four entries are "chosen name.txt", "deep", "deep/inner" and "deep/inner/mine.bin". A
    // stray or temporary file anywhere below the scratch folder would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(scratch()), {}), 4);
}

// A saved file may not grow past the size the service declared for it (and
// a small margin): the download stops, says so, and leaves nothing under the
// chosen name, neither a partial file nor a temporary one beside it.
TEST_F(RestFixture, ASaveStopsAtTheDeclaredSizeAndLeavesNothing)
{
    records::FileRef declared { 1, "small.bin", "application/octet-stream", 1000, std::nullopt, std::nullopt };
    std::size_t const limit = net::declared_size_limit(declared.size);
    // For 1000 declared bytes the margin is 65536, giving the 66536 named in the error text below.
    // At 64 MiB the margin is 1 MiB, so it is not a constant, and a negative size counts as zero.
    EXPECT_EQ(limit, 1000u + 64 * 1024);
    EXPECT_EQ(net::declared_size_limit(64 * 1024 * 1024), 65u * 1024 * 1024);
    EXPECT_EQ(net::declared_size_limit(-5), 64u * 1024);

    struct Case {
        std::string framing;
        std::size_t size;
        bool saved;
    };
    // The boundary is tested from both sides: 66536 bytes are saved and 66537 are refused. The two
    // bodies of 100 MiB show that the transfer is cut short.
    std::vector<Case> const cases {
        { "chunked", 100u * 1024 * 1024, false },
        { "length", 100u * 1024 * 1024, false },
        { "chunked", limit + 1, false },
        { "chunked", limit, true },
        { "length", 1000, true },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.framing + " " + std::to_string(one.size));
        // A folder for each case, such as "chunked66537", so that the emptiness check cannot be
        // upset by a file that another case saved.
        auto folder = scratch() / (one.framing + std::to_string(one.size));
        std::filesystem::create_directories(folder);
        auto chosen = folder / "small.bin";
        begin_case(fmt::format(R"({{"target":"http","action":"large","path":"/files/1","framing":"{}","size":{}}})",
            one.framing, one.size));
        auto events = run(rest::SaveFile { declared, chosen });
        if (one.saved) {
            ASSERT_EQ(kinds(events), Kinds { "Notice" });
            EXPECT_EQ(std::filesystem::file_size(chosen), one.size);
            continue;
        }
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "The download is too large (max 66536 bytes).");
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        // A huge body is not read to its end.
        if (one.size > 1024 * 1024) {
            auto sent = when_body_ended("GET", "/files/1");
            EXPECT_LT(sent.body_sent, static_cast<std::int64_t>(one.size));
        }
    }
}

TEST_F(RestFixture, SaveFailuresNameTheirCause)
{
    // The parent folder does not exist. Saving does not create it but passes on the system's
    // reason.
    auto events = run(rest::SaveFile { notes_file(), scratch() / "missing" / "notes.txt" });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Could not save: No such file or directory");

    auto gone = notes_file();
    gone.id = 99;
    events = run(rest::SaveFile { gone, scratch() / "notes.txt" });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Download failed: HTTP 404 Not Found");
    // A failed download must not leave an empty file under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(scratch() / "notes.txt"));

    // Without a destination the file is still fetched, then refused.
    forget_requests();
    events = run(rest::SaveFileNoPath { notes_file() });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Not available here");
    // The status proves that the download itself succeeded, so the refusal came from the missing
    // destination.
    EXPECT_EQ(only("GET", "/files/2").status, 200);
    // When the download fails as well, its error is the one reported, not the missing destination.
    events = run(rest::SaveFileNoPath { gone });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Download failed: HTTP 404 Not Found");
}

}

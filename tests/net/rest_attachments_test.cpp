/*
 * Follows attachments from their source, a path on disk or bytes in memory, through one upload per
 * file to a single live message that announces the ids the service gave them. Most tests run the
 * request directly with a LiveQueue in place of the live connection, so that the announcement can
 * be inspected; the last one starts the network thread and waits for the service's echo. Uploads
 * go in list order, and the announcement follows only when all of them worked. A failure ends in
 * one ErrorNotice and no announcement.
 */
#include "rest_harness.h"

#include "net/net.h"
#include "net/rest/files.h"
#include "net/rest/local_file.h"
#include "support/events.h"

#include <fstream>
#include <sys/stat.h>

namespace {

using namespace resttest;
namespace rest = net::rest;
namespace event = net::event;
namespace client = protocol::client;
using Kinds = std::vector<std::string>;
using protocol::ClientMessage;

net::MemorySource memory(std::string name, std::string mime, std::string bytes)
{
    return { std::move(name), std::move(mime), std::move(bytes) };
}

// Both ends of a channel for live messages: a test hands sender to the request and reads through
// taken() what the request queued. The receiver sits behind a pointer so that the member can start
// empty and be filled in the constructor's body, where the channel is made.
struct LiveQueue {
    LiveQueue()
    {
        auto [tx, rx] = net::make_channel<ClientMessage>();
        sender = std::move(tx);
        receiver = std::make_unique<net::Receiver<ClientMessage>>(std::move(rx));
    }
    // Draining empties the queue, so a second call returns only what was queued after the first.
    // The tests keep the result in a variable and inspect that.
    std::vector<ClientMessage> taken() { return receiver->drain(); }

    net::Sender<ClientMessage> sender;
    std::unique_ptr<net::Receiver<ClientMessage>> receiver;
};

// Turns each recorded form part into one string, "name filename type", so that a whole form is
// compared at once, for example "file report.pdf application/pdf". A request for which no list of
// parts was recorded gives an empty result, which then fails the comparison instead of the access
// to the array.
std::vector<std::string> part_names(Recorded const& upload)
{
    std::vector<std::string> out;
    if (upload.parts.kind() != json::JsonValue::Kind::Array)
        return out;
    for (auto const& part : upload.parts.as_array())
        out.push_back(text_of(part, "name") + " " + text_of(part, "filename") + " " + text_of(part, "content_type"));
    return out;
}

TEST_F(RestFixture, RoomAttachmentsAreUploadedInOrderThenAnnounced)
{
    auto on_disk = scratch() / "report.pdf";
    { std::ofstream(on_disk, std::ios::binary) << "%PDF-1.4 fake"; }
    LiveQueue live;
    auto events = run_with(token_for("alice"),
        rest::SendAttachments { net::RoomTarget { 1 }, { net::PathSource { on_disk }, memory("pasted.png", "image/png", "not really a png") },
            "Two files", "m-3", std::nullopt },
        live.sender);

    ASSERT_EQ(kinds(events), Kinds { "AttachmentsSent" });
    auto const& sent = event_at<event::AttachmentsSent>(events, 0);
    ASSERT_EQ(sent.files.size(), 2u);
    EXPECT_EQ(sent.files[0].filename, "report.pdf");
    // A PathSource states no type, so application/pdf has to be worked out from the file itself;
    // the memory source brings its own name and type.
    EXPECT_EQ(sent.files[0].mime, "application/pdf");
    EXPECT_EQ(sent.files[1].filename, "pasted.png");
    EXPECT_EQ(sent.target, net::AttachmentTarget(net::RoomTarget { 1 }));
    EXPECT_EQ(sent.message, "Two files");
    EXPECT_EQ(sent.reply_to, "m-3");
    EXPECT_FALSE(sent.local_id.has_value());

    // One multipart form per file, each with the single part "file".
    auto uploads = recorded("POST", "/rooms/1/files");
    // Recorded uploads keep the order of arrival, so index 0 must be the file from disk and index
    // 1 the pasted one.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(part_names(uploads[0]), std::vector<std::string> { "file report.pdf application/pdf" });
    EXPECT_EQ(part_names(uploads[1]), std::vector<std::string> { "file pasted.png image/png" });
    // Only the beginning is compared, because the boundary that follows is chosen when the form is
    // built.
    EXPECT_TRUE(uploads[0].content_type.starts_with("multipart/form-data; boundary="));
    EXPECT_EQ(uploads[0].authorization, "bearer");

    auto messages = live.taken();
    // Two uploads lead to one announcement, not two: the message carries both ids, in the order in
    // which the files were listed.
    ASSERT_EQ(messages.size(), 1u);
    auto const* announced = std::get_if<client::FileMessage>(&messages[0]);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->file_ids, (std::vector<std::int32_t> { sent.files[0].id, sent.files[1].id }));
    EXPECT_EQ(announced->message, "Two files");
    EXPECT_EQ(announced->reply_to, "m-3");
}

TEST_F(RestFixture, PrivateAttachmentsCarryTheLocalMessageId)
{
    LiveQueue live;
    auto events = run_with(token_for("alice"),
        rest::SendAttachments { net::PeerTarget { "db-2" }, { memory("a.txt", "text/plain", "a") }, std::nullopt, "p-1", "d-1700000000000-7" },
        live.sender);
    // The last three values of the request are the text, the message replied to and the local id.
    // The text is absent here and must stay absent in both the event and the announcement, rather
    // than turn into an empty string.
    ASSERT_EQ(kinds(events), Kinds { "AttachmentsSent" });
    auto const& sent = event_at<event::AttachmentsSent>(events, 0);
    EXPECT_EQ(sent.target, net::AttachmentTarget(net::PeerTarget { "db-2" }));
    EXPECT_EQ(sent.local_id, "d-1700000000000-7");
    EXPECT_EQ(sent.reply_to, "p-1");
    EXPECT_FALSE(sent.message.has_value());
    EXPECT_EQ(recorded("POST", "/pm/db-2/files").size(), 1u);

    auto messages = live.taken();
    ASSERT_EQ(messages.size(), 1u);
    auto const* announced = std::get_if<client::PrivateFile>(&messages[0]);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->to, "db-2");
    EXPECT_EQ(announced->file_ids, std::vector<std::int32_t> { sent.files.at(0).id });
    // The local id travels as the id of the live message, which is what lets the service send it
    // back.
    EXPECT_EQ(announced->id, "d-1700000000000-7");
    EXPECT_EQ(announced->reply_to, "p-1");
    EXPECT_FALSE(announced->message.has_value());
}

TEST_F(RestFixture, ATooLargeFileInTheMiddleStopsTheSend)
{
    // The limit of 1000 bytes lets the first file of 3 bytes pass and stops the second of 2000.
    ASSERT_TRUE(service.change_settings(R"({"max_upload":1000})"));
    LiveQueue live;
    auto events = run_with(token_for("alice"),
        rest::SendAttachments { net::RoomTarget { 1 },
            { memory("first.txt", "text/plain", "one"), memory("big.bin", "application/octet-stream", std::string(2000, 'x')),
                memory("third.txt", "text/plain", "three") },
            "files", std::nullopt, "u-1-1" },
        live.sender);
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "big.bin is too large");
    // The upload_id of the notice is the local id given with the request, so a caller with several
    // sends under way can tell which one failed.
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).upload_id, "u-1-1") << "the failure names its send";

    auto uploads = recorded("POST", "/rooms/1/files");
    // Replies 201 and 413 and nothing more: the third file is small enough but is never tried. The
    // first one stays uploaded, yet it is not announced, because the announcement waits for the
    // whole list.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].status, 201);
    EXPECT_EQ(uploads[1].status, 413);
    EXPECT_TRUE(live.taken().empty());
}

TEST_F(RestFixture, UploadsWithoutALiveSessionStayUnannounced)
{
    auto events = run_with(token_for("alice"),
        rest::SendAttachments { net::PeerTarget { "db-2" }, { memory("a.txt", "text/plain", "a"), memory("b.txt", "text/plain", "b") },
            "hi", std::nullopt, "d-1-1" },
        std::nullopt);
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Not connected");
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).upload_id, "d-1-1");
    // The missing connection is noticed only when the announcement is due, so both files have
    // reached the service by the time "Not connected" is reported.
    EXPECT_EQ(recorded("POST", "/pm/db-2/files").size(), 2u);
}

TEST_F(RestFixture, NothingToSendIsSentAtOnce)
{
    LiveQueue live;
    auto events = run_with(token_for("alice"), rest::SendAttachments { net::RoomTarget { 2 }, {}, "text", std::nullopt, std::nullopt }, live.sender);
    ASSERT_EQ(kinds(events), Kinds { "AttachmentsSent" });
    EXPECT_TRUE(event_at<event::AttachmentsSent>(events, 0).files.empty());
    EXPECT_EQ(event_at<event::AttachmentsSent>(events, 0).target, net::AttachmentTarget(net::RoomTarget { 2 }));
    EXPECT_TRUE(live.taken().empty());
    // With no files there is nothing to upload and nothing to announce. The request succeeds
    // without contacting the service, even though it carries a text.
    EXPECT_TRUE(recorded().empty());
}

// Runs one failing file per case. An uploads count of 0 means that the file was turned down before
// any request was made, and 1 that the service had the upload and its answer was the problem. In
// every case a single ErrorNotice comes back and the live queue stays empty.
TEST_F(RestFixture, EachUploadFailureHasItsText)
{
    struct Case {
        std::string label;
        net::AttachmentTarget target;
        net::AttachmentSource file;
        std::string login;
        std::string rule;
        std::string text;
        std::size_t uploads;
    };
    auto const missing = scratch() / "gone.txt";
    // Special files would block the reader or never end; a file that grew
    // past the limit after it was attached is not read to its end either.
    auto const pipe = scratch() / "pipe.png";
    // Opening a pipe for reading waits until someone opens it for writing, which nobody does here.
    // The reader therefore has to look at the kind of file before opening it in the ordinary way.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto const zeros = scratch() / "zeros.png";
    // The link has a harmless name and /dev/zero never reaches an end, so the check must follow
    // the link and judge its target.
    std::filesystem::create_symlink("/dev/zero", zeros);
    auto const grown = scratch() / "grown.bin";
    std::ofstream(grown, std::ios::binary).close();
    // Setting the size gives a file one byte over the limit without writing its content from the
    // test.
    std::filesystem::resize_file(grown, net::max_attachment_bytes + 1);
    // The common end of the service rules below: a case begins the JSON object with its action and
    // status, and this adds the path and the count and closes it. On its own it is not valid JSON.
    std::string const room_files = R"(,"path":"/rooms/1/files","count":2})";
    std::vector<Case> cases {
        { "unreadable file", net::RoomTarget { 1 }, net::PathSource { missing }, "alice", "", "Could not read the file: No such file or directory", 0 },
        { "folder", net::RoomTarget { 1 }, net::PathSource { scratch() }, "alice", "", "Could not read the file: it is a folder", 0 },
        { "named pipe", net::RoomTarget { 1 }, net::PathSource { pipe }, "alice", "", "Could not read the file: it is not a regular file", 0 },
        { "link to a device", net::RoomTarget { 1 }, net::PathSource { zeros }, "alice", "", "Could not read the file: it is not a regular file", 0 },
        { "over the limit", net::RoomTarget { 1 }, net::PathSource { grown }, "alice", "", "Could not read the file: it is larger than the limit", 0 },
        { "unusable type", net::RoomTarget { 1 }, memory("a.bin", "image", "a"), "alice", "",
            "image is not a usable type: a slash is missing at the end", 0 },
        { "service's own text", net::RoomTarget { 3 }, memory("a.txt", "text/plain", "a"), "dave", "", "No such room.", 1 },
        { "bare status", net::RoomTarget { 1 }, memory("a.txt", "text/plain", "a"), "alice",
            R"({"target":"http","action":"status","status":507)" + room_files, "Upload failed: HTTP 507 Insufficient Storage", 1 },
        { "not a file record", net::RoomTarget { 1 }, memory("a.txt", "text/plain", "a"), "alice",
            R"({"target":"http","action":"status","status":201,"body":{"id":1})" + room_files, "Upload returned something unexpected", 1 },
        { "no answer", net::RoomTarget { 1 }, memory("a.txt", "text/plain", "a"), "alice",
            R"({"target":"http","action":"close")" + room_files, "Upload failed: ", 0 },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.label);
        begin_case(one.rule);
        LiveQueue live;
        auto events = run_with(token_for(one.login), rest::SendAttachments { one.target, { one.file }, std::nullopt, std::nullopt, std::nullopt },
            live.sender);
        ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
        auto const& text = event_at<event::ErrorNotice>(events, 0).text;
        // What follows the prefix comes from the HTTP library and is not fixed, so this case asks
        // only that some explanation is there.
        if (one.label == "no answer")
            EXPECT_TRUE(text.starts_with(one.text) && text.size() > one.text.size()) << text;
        else
            EXPECT_EQ(text, one.text);
        EXPECT_TRUE(live.taken().empty());
        // After a dropped connection the HTTP library may try once more, so
        // the count of that case is not fixed.
        if (one.label != "no answer") {
            EXPECT_EQ(recorded("POST").size(), one.uploads);
        }
    }
}

// The whole road through the network thread: the service's echo of the
// announcement carries the App's local id, so it can replace the local copy.
TEST_F(RestFixture, TheServiceEchoesTheLocalIdOfAPrivateAttachment)
{
    auto gui = std::make_shared<nettest::CountingGui>();
    net::NetOptions options;
    options.gui = gui;
    options.global_sender = net::GlobalSender::Skip;
    auto handle = net::start(std::move(options));
    nettest::EventLog log(handle);
    handle.send(net::command::SignInWithToken { service.base_url(), token_for("alice") });
    // The private message can be announced only over a live connection, so the test waits for it
    // before sending the request.
    ASSERT_TRUE(log.wait_for_kind("Connected"));

    handle.send(net::command::Rest { rest::SendAttachments { net::PeerTarget { "db-2" }, { memory("a.txt", "text/plain", "a") }, "see this",
        std::nullopt, "d-1700000000000-1" } });
    // Finds the service's echo among all events: it is a PrivateMessageSent wrapped in a
    // ServerMessage. Null means that it has not arrived yet, which keeps the wait below going.
    auto echoed = [](std::vector<net::NetEvent> const& events) -> protocol::server::PrivateMessageSent const* {
        for (auto const& event : events)
            if (auto const* message = std::get_if<event::ServerMessage>(&event))
                if (auto const* sent = std::get_if<protocol::server::PrivateMessageSent>(message->message.get()))
                    return sent;
        return nullptr;
    };
    // The echo comes over the live connection and AttachmentsSent from the request itself, so
    // either may be first. Waiting for both makes sure that each is there for the checks that
    // follow.
    ASSERT_TRUE(log.wait_for([&](auto const& events) { return echoed(events) != nullptr && log.count("AttachmentsSent") == 1; }));
    auto const* echo = echoed(log.events());
    EXPECT_EQ(echo->id, "d-1700000000000-1");
    EXPECT_EQ(echo->to, "db-2");
    EXPECT_EQ(echo->message, "see this");
    ASSERT_EQ(echo->files.size(), 1u);
    EXPECT_EQ(echo->files[0].filename, "a.txt");
    EXPECT_EQ(log.first<event::AttachmentsSent>()->local_id, "d-1700000000000-1");
    handle.send(net::command::SignOut {});
}

}

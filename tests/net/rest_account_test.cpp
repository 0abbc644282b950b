/*
 * Sends account requests through the client to a test service and checks both ends: the events
 * that come back and the HTTP request the service recorded. A fault rule set before a request
 * replaces the service's answer, which is how failures and odd replies are staged. Calling
 * forget_requests() drops earlier records, so that a later only() sees just the new request.
 * Uploaded photos are also fetched back from the service, to check the bytes that arrived.
 */
#include "rest_harness.h"

#include "net/picture.h"

#include <stb_image_write.h>

#include <fstream>

namespace {

using namespace resttest;
namespace rest = net::rest;
namespace event = net::event;
using Kinds = std::vector<std::string>;

// With no body in the rule, one request fails with a status alone, and the client has no text from
// the service to show.
std::string const bare_status = R"({"target":"http","action":"status","status":500,"count":1})";

TEST_F(RestFixture, SetUsernameReportsTheNameTheServiceConfirmed)
{
    // The service keeps usernames in lower case and says so.
    auto events = run_as("erin@example.test", rest::SetUsername { "Erin_E" });
    ASSERT_EQ(kinds(events), Kinds { "UsernameSet" });
    EXPECT_EQ(event_at<event::UsernameSet>(events, 0).username, "erin_e");
    // The client sends the name as typed; the lower case comes from the service's answer, not from
    // the client.
    EXPECT_EQ(only("POST", "/user/username").body, R"({"username":"Erin_E"})");

    // An empty name in a successful answer confirms nothing, so the event falls back to the name
    // that was sent.
    fault(R"({"target":"http","action":"status","status":200,"body":{"username":""},"path":"/user/username","count":1})");
    events = run_as("erin@example.test", rest::SetUsername { "erin2" });
    ASSERT_EQ(kinds(events), Kinds { "UsernameSet" });
    EXPECT_EQ(event_at<event::UsernameSet>(events, 0).username, "erin2");

    events = run_as("erin@example.test", rest::SetUsername { "bob" });
    ASSERT_EQ(kinds(events), Kinds { "UsernameSetFailed" });
    EXPECT_EQ(event_at<event::UsernameSetFailed>(events, 0).text, "That username is taken.");
    fault(bare_status);
    events = run_as("erin@example.test", rest::SetUsername { "erin3" });
    ASSERT_EQ(kinds(events), Kinds { "UsernameSetFailed" });
    EXPECT_EQ(event_at<event::UsernameSetFailed>(events, 0).text, "HTTP 500 Internal Server Error");
}

TEST_F(RestFixture, UsernameCheckGoesWithoutTheToken)
{
    auto events = run(rest::CheckUsername { "zed" });
    ASSERT_EQ(kinds(events), Kinds { "UsernameAvailability" });
    EXPECT_EQ(event_at<event::UsernameAvailability>(events, 0).username, "zed");
    EXPECT_TRUE(event_at<event::UsernameAvailability>(events, 0).available);
    auto sent = only("GET", "/users/username-available");
    // The request must carry no authorization, unlike the settings requests below, which are
    // recorded with "bearer".
    EXPECT_EQ(sent.authorization, "");
    EXPECT_EQ(text_of(sent.query, "u"), "zed");

    events = run(rest::CheckUsername { "bob" });
    ASSERT_EQ(kinds(events), Kinds { "UsernameAvailability" });
    EXPECT_FALSE(event_at<event::UsernameAvailability>(events, 0).available);
    EXPECT_EQ(event_at<event::UsernameAvailability>(events, 0).reason, "That username is taken.");

    fault(bare_status);
    // A check that fails yields no event at all, neither available nor taken.
    EXPECT_TRUE(run(rest::CheckUsername { "zed" }).empty());
}

// The account's settings never show a failure: the client keeps its own.
TEST_F(RestFixture, AccountSettingsAreStoredSilently)
{
    struct Case {
        std::string label;
        net::RestRequest request;
        std::string method;
        std::string path;
        std::string body;
    };
    std::vector<Case> cases {
        { "push device", rest::RegisterPushDevice { "device-token", "linux" }, "POST", "/push/device", R"({"platform":"linux","token":"device-token"})" },
        { "theme", rest::SaveTheme { "paper" }, "PUT", "/user/theme", R"({"theme":"paper"})" },
        { "terms", rest::AcceptTerms {}, "POST", "/user/accept-terms", "" },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.label);
        forget_requests();
        EXPECT_TRUE(run(one.request).empty());
        auto sent = only(one.method, one.path);
        EXPECT_EQ(sent.status, 200);
        // The body is optional in the record: accepting the terms is expected to send none, which
        // compares equal to the empty string.
        EXPECT_EQ(sent.body.value_or(""), one.body);
        EXPECT_EQ(sent.authorization, "bearer");

        // The raw string ends just inside the opening quote of the path, and the last piece closes
        // that quote and the object. A 503 must stay as silent as a success.
        fault(R"({"target":"http","action":"status","status":503,"count":1,"path":")" + one.path + "\"}");
        EXPECT_TRUE(run(one.request).empty());
    }
    // The theme sent in the loop really reached the account, and the later 503 did not undo it.
    EXPECT_EQ(text_of(get_as("alice", "/user/me"), "theme"), "paper");
}

TEST_F(RestFixture, ProfileSavedWithTheConfirmedUsername)
{
    auto events = run(rest::UpdateProfile { "Alice Second", "alice2@example.test", "Alice" });
    ASSERT_EQ(kinds(events), Kinds { "ProfileSaved" });
    auto const& saved = event_at<event::ProfileSaved>(events, 0);
    EXPECT_EQ(saved.name, "Alice Second");
    EXPECT_EQ(saved.email, "alice2@example.test");
    EXPECT_EQ(saved.username, "alice");
    EXPECT_EQ(only("POST", "/update-profile").body, R"({"email":"alice2@example.test","name":"Alice Second","username":"Alice"})");

    // An answer without a usable "username" keeps the one that was sent.
    for (std::string answer : { R"({"ok":true})", R"({"username":7})", R"([])" }) {
        SCOPED_TRACE(answer);
        // json_quote() puts the answer into the rule as one string, so that the three bodies can
        // differ in shape: an object without the key, a number in its place, and an array.
        fault(R"({"target":"http","action":"status","status":200,"path":"/update-profile","count":1,"body":)" + test_support::json_quote(answer) + "}");
        events = run(rest::UpdateProfile { "A", "a@example.test", "Alice" });
        ASSERT_EQ(kinds(events), Kinds { "ProfileSaved" });
        EXPECT_EQ(event_at<event::ProfileSaved>(events, 0).username, "Alice");
    }

    // A case gives a label, the request, the user, a fault rule and the expected text. An empty
    // rule leaves the refusal to the service itself. A bare status gives a fixed text here, not
    // the status line that setting a username shows.
    expect_failures(
        {
            { "taken e-mail", rest::UpdateProfile { "Alice", "bob@example.test", "alice" }, "alice", "",
                "An account with that e-mail address already exists." },
            { "no name", rest::UpdateProfile { " ", "alice@example.test", "alice" }, "alice", "", "Please enter your name." },
            { "bare status", rest::UpdateProfile { "Alice", "alice@example.test", "alice" }, "alice", bare_status, "Error saving profile." },
        },
        { "ProfileError" });
}

// The standard luminance table of JPEG (natural order) and the zig-zag
// order in which a file stores it.
constexpr int luminance[64] = {
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};
// zigzag[k] is the natural index of the k-th stored value: zigzag[2] is 8, so the third value in
// the file belongs to row 1, column 0.
constexpr int zigzag[64] = {
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// The first quantisation table of a JPEG, in natural order.
std::vector<int> luminance_table_of(std::string const& jpeg)
{
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        auto length = static_cast<unsigned char>(jpeg[at + 2]) * 256 + static_cast<unsigned char>(jpeg[at + 3]);
        // 0xDB marks the quantisation tables. Byte 4 of the segment holds the precision and table
        // number, so the values begin at 5; reading one byte for each takes 8-bit precision for
        // granted.
        if (marker == 0xDB && at + 5 + 64 <= jpeg.size()) {
            std::vector<int> table(64);
            for (int k = 0; k < 64; ++k)
                table[zigzag[k]] = static_cast<unsigned char>(jpeg[at + 5 + k]);
            return table;
        }
        // The 2 is for the marker, which the length leaves out: a segment of length 16 moves the
        // position by 18.
        at += 2 + length;
    }
    return {};
}

// The table the usual quality scaling gives for a quality.
std::vector<int> expected_luminance(int quality)
{
    // Quality must be at least 1, since it divides. Quality 75 gives 200 - 150 = 50, which halves
    // the table, and the added 50 rounds to the nearest whole number: 11 becomes (11 * 50 + 50) /
    // 100 = 6.
    int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::vector<int> table(64);
    // The clamp matters at the ends: quality 100 gives a scale of 0, and a table entry of 0 is not
    // valid in JPEG.
    for (int k = 0; k < 64; ++k)
        table[k] = std::clamp((luminance[k] * scale + 50) / 100, 1, 255);
    return table;
}

std::string png_of(int width, int height, int channels)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    std::string out;
    stbi_write_png_to_func([](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

struct PhotoCase {
    std::string label;
    int width;
    int height;
    int channels;
    std::uint32_t sent_width;
    std::uint32_t sent_height;
};

TEST_F(RestFixture, ProfilePhotoIsFittedTo512AndSentAsJpegOfQuality75)
{
    // The longer side is brought down to 512 and the other follows: 1000 * 512 / 2000 = 256, and
    // 600 * 512 / 1300 = 236.3, which gives 236. A picture that already fits is not enlarged.
    std::vector<PhotoCase> cases {
        { "wide", 2000, 1000, 3, 512, 256 },
        { "tall with alpha", 600, 1300, 4, 236, 512 },
        { "small grey", 300, 200, 1, 300, 200 },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.label);
        // The inner braces end the stream's life, so the file is flushed and closed before the
        // upload reads it.
        auto path = scratch() / (one.label + ".png");
        { std::ofstream(path, std::ios::binary) << png_of(one.width, one.height, one.channels); }
        forget_requests();
        auto events = run(rest::UploadProfilePhoto { path });
        ASSERT_EQ(kinds(events), Kinds { "PhotoUploaded" });
        auto photo_url = event_at<event::PhotoUploaded>(events, 0).photo_url;
        EXPECT_TRUE(photo_url.starts_with("/uploads/photos/1-")) << photo_url;

        auto upload = only("POST", "/upload-profile-photo");
        ASSERT_EQ(upload.parts.kind(), json::JsonValue::Kind::Array);
        ASSERT_EQ(upload.parts.as_array().size(), 1u);
        auto const& part = upload.parts.as_array()[0];
        EXPECT_EQ(text_of(part, "name"), "photo");
        EXPECT_EQ(text_of(part, "filename"), "photo.jpg");
        EXPECT_EQ(text_of(part, "content_type"), "image/jpeg");

        auto stored = service.request("GET", photo_url).body;
        auto picture = net::decode_picture(stored);
        ASSERT_TRUE(picture) << picture.error();
        EXPECT_EQ(picture->width, one.sent_width);
        EXPECT_EQ(picture->height, one.sent_height);
        EXPECT_EQ(picture->format, net::PixelFormat::Rgb);
        // A JPEG does not record its quality as a number, but the quantisation table follows from
        // it, so comparing tables shows that 75 was used.
        EXPECT_EQ(luminance_table_of(stored), expected_luminance(75));
    }
}

TEST_F(RestFixture, PhotoThatDoesNotDecodeIsSentAsItIs)
{
    // decode_picture() refuses GIF, so the upload has no pixels to scale or encode again and
    // passes the file on under its own name.
    auto gif = scratch() / "wave.gif";
    auto const gif_bytes = tiny_gif();
    { std::ofstream(gif, std::ios::binary) << gif_bytes; }
    auto events = run(rest::UploadProfilePhoto { gif });
    ASSERT_EQ(kinds(events), Kinds { "PhotoUploaded" });
    EXPECT_EQ(service.request("GET", event_at<event::PhotoUploaded>(events, 0).photo_url).body, gif_bytes);
    auto part = only("POST", "/upload-profile-photo").parts.as_array().at(0);
    EXPECT_EQ(text_of(part, "filename"), "wave.gif");
    EXPECT_EQ(text_of(part, "content_type"), "image/gif");

    // The service takes only pictures; the text goes under its own name and
    // type and the refusal is shown.
    auto text = scratch() / "notes.txt";
    { std::ofstream(text) << "no picture"; }
    forget_requests();
    events = run(rest::UploadProfilePhoto { text });
    ASSERT_EQ(kinds(events), Kinds { "ProfileError" });
    EXPECT_EQ(event_at<event::ProfileError>(events, 0).text, "That file is not a picture.");
    part = only("POST", "/upload-profile-photo").parts.as_array().at(0);
    EXPECT_EQ(text_of(part, "filename"), "notes.txt");
    EXPECT_EQ(text_of(part, "content_type"), "text/plain");
}

TEST_F(RestFixture, PhotoFailuresAreProfileErrors)
{
    auto photo = scratch() / "me.png";
    { std::ofstream(photo, std::ios::binary) << png_of(8, 8, 3); }
    // The shared end of the rules below: it starts with a comma because it continues an open JSON
    // object, and it limits the fault to one upload.
    std::string const upload = R"(,"path":"/upload-profile-photo","count":1})";
    // A success without "photo_url" still counts as a failure, even with status 201. The service's
    // "error" text is shown when there is one, but a 413 gets the client's own wording, and the
    // "message" in its body is not used.
    expect_failures(
        {
            { "missing file", rest::UploadProfilePhoto { scratch() / "gone.png" }, "alice", "", "Could not read the picture: No such file or directory" },
            { "no photo_url", rest::UploadProfilePhoto { photo }, "alice", R"({"target":"http","action":"status","status":201,"body":{"ok":true})" + upload,
                "Upload failed" },
            { "bare status", rest::UploadProfilePhoto { photo }, "alice", R"({"target":"http","action":"status","status":500)" + upload,
                "Error uploading photo." },
            { "service's text", rest::UploadProfilePhoto { photo }, "alice",
                R"({"target":"http","action":"status","status":400,"body":{"error":"Too many photos."})" + upload, "Too many photos." },
            { "too large", rest::UploadProfilePhoto { photo }, "alice",
                R"({"target":"http","action":"status","status":413,"body":{"message":"Payload too large"})" + upload,
                "That picture is too large." },
        },
        { "ProfileError" });
}

TEST_F(RestFixture, ExportGoesToTheChosenFileOnly)
{
    // The folder must hold this one file after the export, so neither a temporary file nor one
    // named by the service may be left behind.
    auto chosen = scratch() / "my data.json";
    auto events = run(rest::ExportMyData { chosen });
    ASSERT_EQ(kinds(events), Kinds { "Notice" });
    // The notice shows a fixed name, not the name of the chosen file.
    EXPECT_EQ(event_at<event::Notice>(events, 0).text, "Saved moravine-data.json");
    auto exported = json::parse_json_value(file_content(chosen));
    ASSERT_TRUE(exported);
    ASSERT_NE(exported->find("account"), nullptr);
    EXPECT_EQ(text_of(*exported->find("account"), "username"), "alice");
    // The service names the download "export.json"; that name is not used.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch()), {}), 1);

    fault(R"({"target":"http","action":"status","status":500,"path":"/user/me/export","count":1})");
    events = run(rest::ExportMyData { scratch() / "again.json" });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Download failed: HTTP 500 Internal Server Error");
    EXPECT_FALSE(std::filesystem::exists(scratch() / "again.json"));

    // Missing folders are not created, and the failure is reported as a save error, not as a
    // download error.
    events = run(rest::ExportMyData { scratch() / "no such folder" / "data.json" });
    ASSERT_EQ(kinds(events), Kinds { "ErrorNotice" });
    EXPECT_EQ(event_at<event::ErrorNotice>(events, 0).text, "Could not save: No such file or directory");
}

TEST_F(RestFixture, DeletingTheAccountSendsThePasswordOnlyInTheBody)
{
    auto events = run_as("carol", rest::DeleteAccount { "carol-pass", std::nullopt });
    ASSERT_EQ(kinds(events), Kinds { "AccountDeleted" });
    auto sent = only("DELETE", "/user/me");
    EXPECT_EQ(sent.body, R"({"password":"carol-pass"})");
    EXPECT_TRUE(sent.query.as_object().empty());
    EXPECT_EQ(sent.content_type, "application/json");
    // The old token is refused afterwards, which shows that the account is gone and not just that
    // an event was sent.
    EXPECT_EQ(service.request("GET", "/user/me", {}, token_for("carol")).status, 401);
    EXPECT_EQ(service.log().find("carol-pass"), std::string::npos);
}

TEST_F(RestFixture, DeleteAccountFailuresNameTheWrongField)
{
    // Gina is made without giving a password, and her cases confirm with the username instead. Her
    // token comes from this answer and is needed again for the last step.
    auto made = service.control("POST", "/users", R"({"name":"Gina","username":"gina","token":true})");
    ASSERT_EQ(made.status, 201) << made.body;
    auto gina = text_of(*json::parse_json_value(made.body), "token");

    struct Case {
        std::string label;
        std::string token;
        net::rest::DeleteAccount request;
        // Empty when the service refuses by itself.
        std::string rule;
        // Empty where the sent body is not checked.
        std::string body;
        std::string text;
    };
    std::string const me = R"(,"path":"/user/me","method":"DELETE","count":2})";
    // Leaving out both texts sends {} and is answered as a wrong password. A readable error from
    // the service is shown as it is, while an HTML body and a closed connection both give the
    // general text.
    std::vector<Case> cases {
        { "wrong password", token_for("bob"), { "nope", std::nullopt }, "", R"({"password":"nope"})", "That password is not right." },
        { "neither text", token_for("bob"), { std::nullopt, std::nullopt }, "", "{}", "That password is not right." },
        { "wrong username", gina, { std::nullopt, "gino" }, "", R"({"confirm":"gino"})", "That is not your username." },
        { "the service's text", token_for("bob"), { "bob-pass", std::nullopt },
            R"({"target":"http","action":"status","status":409,"body":{"error":"Hand over your rooms first."})" + me, "", "Hand over your rooms first." },
        { "unreadable refusal", token_for("bob"), { "bob-pass", std::nullopt },
            R"({"target":"http","action":"status","status":500,"body":"<html>","content_type":"text/html")" + me, "",
            "An error occurred. Please try again." },
        { "no answer", token_for("bob"), { "bob-pass", std::nullopt }, R"({"target":"http","action":"close")" + me, "",
            "An error occurred. Please try again." },
    };
    for (auto const& one : cases) {
        SCOPED_TRACE(one.label);
        begin_case(one.rule);
        auto events = run_with(one.token, one.request);
        ASSERT_EQ(kinds(events), Kinds { "DeleteAccountFailed" });
        EXPECT_EQ(event_at<event::DeleteAccountFailed>(events, 0).text, one.text);
        if (!one.body.empty()) {
            EXPECT_EQ(only("DELETE", "/user/me").body, one.body);
        }
    }

    // The rules allow two uses each, so one may be left over; without this the deletion below
    // could meet a fault instead of the service.
    ASSERT_TRUE(service.clear_faults());
    EXPECT_EQ(kinds(run_with(gina, rest::DeleteAccount { std::nullopt, "gina" })), Kinds { "AccountDeleted" });
}

}

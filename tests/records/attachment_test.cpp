/*
 * Checks the records for files, replies, reactions and link previews, first by field tables that
 * set every key and then by cases for absent, null, zero and malformed values. Files are read in
 * three ways: from JSON text, as a list in text, and as a list taken from an already parsed value.
 * Several cases go through read_on_every_path, whose results must all agree with the one expected
 * value. The conversion from a room's file to a plain file reference is covered as well.
 */
#include "record_check.h"
#include "records/attachment.h"
#include "records/link_preview.h"
#include "records/list.h"

#include "json/field_readers.h"

#include <gtest/gtest.h>

namespace records {
namespace {

using testing::FieldRow;
using testing::Presence;
using testing::Type;

TEST(FileRef, FieldTable)
{
    // The size is 5 * 2^30 bytes, well above the i32 maximum of 2147483647, so a reader that
    // narrows it to 32 bits would be caught.
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "881" },
        { "filename", Type::Text, Presence::Required, R"("venue.jpg")" },
        { "mime", Type::Text, Presence::Required, R"("image/jpeg")" },
        { "size", Type::I64, Presence::Required, "5368709120" },
        { "width", Type::I32, Presence::Optional, "1600" },
        { "height", Type::I32, Presence::Optional, "1200" },
    };
    testing::check_record("FileRef", rows,
        FileRef { .id = 881, .filename = "venue.jpg", .mime = "image/jpeg", .size = 5368709120, .width = 1600, .height = 1200 });
}

TEST(RoomFile, FieldTable)
{
    // Not simply a FileRef with more at the end: uploader stands between size and width. In this
    // table width is the sixth field, while in FileRef it is the fifth.
    std::vector<FieldRow> rows {
        { "id", Type::I32, Presence::Required, "882" },
        { "filename", Type::Text, Presence::Required, R"("venue.jpg")" },
        { "mime", Type::Text, Presence::Required, R"("image/jpeg")" },
        { "size", Type::I64, Presence::Required, "734003" },
        { "uploader", Type::Text, Presence::Default, R"("Ilse Varga")" },
        { "width", Type::I32, Presence::Optional, "1600" },
        { "height", Type::I32, Presence::Optional, "1200" },
        { "created_at", Type::Text, Presence::Default, R"("2024-03-02T09:15:04Z")" },
    };
    testing::check_record("RoomFile", rows,
        RoomFile { .id = 882,
            .filename = "venue.jpg",
            .mime = "image/jpeg",
            .size = 734003,
            .uploader = "Ilse Varga",
            .width = 1600,
            .height = 1200,
            .created_at = "2024-03-02T09:15:04Z" });
}

TEST(ReplyRef, FieldTable)
{
    // The id is text here, unlike the numeric id of a file.
    std::vector<FieldRow> rows {
        { "id", Type::Text, Presence::Required, R"("m-1001")" },
        { "sender_name", Type::Text, Presence::Required, R"("Ilse Varga")" },
        { "excerpt", Type::Text, Presence::Required, R"("Morning!")" },
    };
    testing::check_record("ReplyRef", rows, ReplyRef { .id = "m-1001", .sender_name = "Ilse Varga", .excerpt = "Morning!" });
}

TEST(Reaction, FieldTable)
{
    // user_ids may be absent and then gives an empty list. The ids are texts and need not share
    // one form, as "db-7" and "guest-ana" show.
    std::vector<FieldRow> rows {
        { "emoji", Type::Text, Presence::Required, R"("\ud83d\udc4d")" },
        { "user_ids", Type::List, Presence::Default, R"(["db-7","guest-ana"])" },
    };
    testing::check_record("Reaction", rows, Reaction { .emoji = "\xF0\x9F\x91\x8D", .user_ids = { "db-7", "guest-ana" } });
}

TEST(LinkPreview, FieldTable)
{
    // Only url and title are required. A page without a description, site or image still gives a
    // preview.
    std::vector<FieldRow> rows {
        { "url", Type::Text, Presence::Required, R"("https://example.org/post/5")" },
        { "title", Type::Text, Presence::Required, R"("Notes")" },
        { "description", Type::Text, Presence::Optional, R"("What we said")" },
        { "site", Type::Text, Presence::Optional, R"("Example Journal")" },
        { "image", Type::Text, Presence::Optional, R"("/link-preview/image/abc")" },
    };
    testing::check_record("LinkPreview", rows,
        LinkPreview { .url = "https://example.org/post/5",
            .title = "Notes",
            .description = "What we said",
            .site = "Example Journal",
            .image = "/link-preview/image/abc" });
}

TEST(LinkPreviewAnswer, FieldTable)
{
    std::vector<FieldRow> rows {
        { "ok", Type::Bool, Presence::Default, "true" },
        { "preview", Type::Record, Presence::Optional, R"({"url":"u","title":"t"})", "LinkPreview" },
    };
    // The name passed here is "Answer", while the other tables pass the name of the struct itself.
    testing::check_record("Answer", rows, LinkPreviewAnswer { .ok = true, .preview = LinkPreview { .url = "u", .title = "t" } });
}

TEST(FileRef, PictureSizeIsKeptWhenZeroAndNoneWhenAbsent)
{
    struct Case {
        std::string_view json;
        std::optional<std::int32_t> width;
        std::optional<std::int32_t> height;
    };
    // Null and absence both mean that the size is unknown, but 0 is kept as a value. In the array
    // form the fifth element is the width, so [1,"f","m",2,640] sets a width and no height.
    // Callers therefore can't assume that the two come together.
    Case const cases[] = {
        { R"({"id":1,"filename":"f","mime":"m","size":2})", std::nullopt, std::nullopt },
        { R"({"id":1,"filename":"f","mime":"m","size":2,"width":null,"height":null})", std::nullopt, std::nullopt },
        { R"({"id":1,"filename":"f","mime":"m","size":2,"width":0,"height":5})", 0, 5 },
        { R"([1,"f","m",2])", std::nullopt, std::nullopt },
        { R"([1,"f","m",2,640])", 640, std::nullopt },
    };
    for (Case const& c : cases) {
        // Yields one result per way of reading the same text, and each of them has to match the
        // case.
        for (FileRef const& file : testing::read_on_every_path<FileRef>(std::string(c.json))) {
            EXPECT_EQ(file.width, c.width) << c.json;
            EXPECT_EQ(file.height, c.height) << c.json;
        }
    }
}

TEST(Reaction, EmojiAloneHasNoUsers)
{
    // The two texts are the object and the array form of the same reaction; both stop after the
    // emoji.
    for (std::string_view json : { R"({"emoji":"x"})", R"(["x"])" }) {
        for (Reaction const& reaction : testing::read_on_every_path<Reaction>(std::string(json)))
            EXPECT_EQ(reaction, (Reaction { .emoji = "x" })) << json;
    }
    // One wrong element fails the whole reaction. The 7 is neither dropped nor turned into text.
    testing::expect_outcome<Reaction>(R"({"emoji":"x","user_ids":["db-1",7]})",
        testing::failure("invalid type: integer `7`, expected a string"));
}

TEST(LinkPreviewAnswer, PreviewIsReadOnlyWhenThere)
{
    auto answer = LinkPreviewAnswer::from_json_text(testing::fixture("link_preview.json"));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_TRUE(answer->ok);
    // An assertion and not an expectation, because the lines below look inside the optional.
    ASSERT_TRUE(answer->preview);
    EXPECT_EQ(answer->preview->title, "Spring meetup notes");
    EXPECT_EQ(answer->preview->description, std::nullopt);
    EXPECT_EQ(answer->preview->site, "Example Journal");
    EXPECT_EQ(answer->preview->image, "/link-preview/image/abc123");

    answer = LinkPreviewAnswer::from_json_text(R"({"ok":true})");
    ASSERT_TRUE(answer);
    // The answer can be ok and still carry no preview, so code that uses it has to check the
    // preview itself and not just `ok`.
    EXPECT_EQ(*answer, (LinkPreviewAnswer { .ok = true }));

    answer = LinkPreviewAnswer::from_json_text(R"({"ok":true,"preview":{"url":"u"}})");
    ASSERT_FALSE(answer);
    // An optional preview may be absent, but one that is present must be complete. Column 32 is
    // the closing brace of the inner object: {"ok":true, takes 11 characters, "preview": another
    // 10 and {"url":"u"} the last 11. A missing key is certain only once its object ends.
    EXPECT_EQ(answer.error().message, "missing field `title` at line 1 column 32");
}

TEST(Attachments, UploadReplyIsOneFile)
{
    auto file = FileRef::from_json_text(testing::fixture("upload_reply.json"));
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(file->id, 1207);
    EXPECT_EQ(file->filename, "Q1 report.xlsx");
    EXPECT_EQ(file->size, 91823);
    // A spreadsheet has no picture size, and the absent width must not turn into 0.
    EXPECT_FALSE(file->width);
}

TEST(Attachments, RoomFilesListAndTheirAttachments)
{
    auto files = list_from_json_text<RoomFile>(testing::fixture("room_files.json"));
    ASSERT_TRUE(files) << files.error().message;
    ASSERT_EQ(files->size(), 3u);
    EXPECT_EQ((*files)[1].uploader, "Ilse Varga");
    EXPECT_FALSE((*files)[1].width);
    // uploader and created_at are plain texts with a default, so for them "unknown" is an empty
    // string and not nullopt as for the width.
    EXPECT_EQ((*files)[2].uploader, "");
    EXPECT_EQ((*files)[2].created_at, "");

    // The conversion keeps the id, name, type, byte size and picture size. FileRef has no place
    // for the uploader and the creation time, so they are dropped.
    EXPECT_EQ(to_file_ref((*files)[0]),
        (FileRef { .id = 882, .filename = "venue.jpg", .mime = "image/jpeg", .size = 734003, .width = 1600, .height = 1200 }));
}

TEST(Attachments, ValueListFailsAtTheFirstBadFile)
{
    auto value = json::parse(R"([{"id":1,"filename":"a","mime":"m","size":1},{"id":2,"mime":"m","size":1}])");
    ASSERT_TRUE(value);
    // The list is read from the parsed value, which is moved in and must not be used afterwards.
    auto files = json::read_list_value<FileRef>(std::move(*value));
    ASSERT_FALSE(files);
    // The whole message is compared and it has no line and column, unlike errors from reading
    // text: a parsed value no longer knows where it stood. The first file is valid, but the caller
    // still gets only the error of the second.
    EXPECT_EQ(files.error().message, "missing field `filename`");
}

}
}

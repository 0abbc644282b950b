/*
 * Checks the MIME type and the display name derived from an attachment, which is either a path on
 * disk or bytes held in memory. Paths are judged by their text alone, so none of the files named
 * here has to exist.
 */
#include "net/attachment_source.h"

#include <gtest/gtest.h>

namespace {

TEST(AttachmentSource, TypesByExtension)
{
    struct Case {
        char const* path;
        char const* type;
    };
    // Only the last extension of the last path component counts, in either case: archive.tar.gz is
    // judged by "gz", and the dot in dir.png/readme belongs to the directory.
    Case const cases[] = {
        { "/home/a/Photo.JPG", "image/jpeg" },
        { "x.jpeg", "image/jpeg" },
        { "a.png", "image/png" },
        { "a.GIF", "image/gif" },
        { "a.webp", "image/webp" },
        { "a.svg", "image/svg+xml" },
        { "clip.m4v", "video/mp4" },
        { "clip.mkv", "video/x-matroska" },
        { "voice.opus", "audio/ogg" },
        { "notes.md", "text/plain" },
        { "report.pdf", "application/pdf" },
        { "archive.tar.gz", "application/octet-stream" },
        { "Makefile", "application/octet-stream" },
        { "dir.png/readme", "application/octet-stream" },
        { "name.\xff\xfe", "application/octet-stream" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(net::mime_type_for_path(net::PathSource { c.path }), c.type) << c.path;
}

TEST(AttachmentSource, MemorySourcesCarryTheirOwnNameAndType)
{
    EXPECT_EQ(net::mime_type_for_path(net::MemorySource { "paste.png", "image/png", "x" }), "image/png");
    // An empty type is not filled in from the name, although ".png" would give one.
    EXPECT_EQ(net::mime_type_for_path(net::MemorySource { "paste.png", "", "x" }), "application/octet-stream");
    EXPECT_EQ(net::file_name_of(net::MemorySource { "paste.png", "", "x" }), "paste.png");
}

TEST(AttachmentSource, FileNames)
{
    EXPECT_EQ(net::file_name_of(net::PathSource { "/home/a/Photo.JPG" }), "Photo.JPG");
    // The byte 0xFF cannot occur in UTF-8, so this name is replaced by the fallback as a whole.
    EXPECT_EQ(net::file_name_of(net::PathSource { "/home/a/\xff.txt" }), "file");
    EXPECT_EQ(net::file_name_of(net::PathSource { "/home/a/" }), "file");
    EXPECT_EQ(net::file_name_of(net::PathSource { "/home/.." }), "file");
    EXPECT_EQ(net::file_name_of(net::PathSource { "" }), "file");
}

}

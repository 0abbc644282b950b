/*
 * Checks, one table row at a time, which clipboard texts file_paths_from_uri_list turns into local
 * paths and which give an empty list.
 */
#include "client/clipboard_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Empty `paths` means the text does not count as files; `name` labels the row in a failure
// message.
struct ClipboardCase {
    char const* name;
    std::string text;
    std::vector<std::string> paths;
};

TEST(ClipboardFiles, OnlyAListOfLocalFileAddressesCountsAsFiles)
{
    std::vector<ClipboardCase> const cases = {
        { "one file", "file:///home/ann/photo.png", { "/home/ann/photo.png" } },
        { "two files, CR LF and a comment", "# copied\r\nfile:///a.txt\r\nfile:///b/c.pdf\r\n", { "/a.txt", "/b/c.pdf" } },
        { "escapes decoded", "file:///tmp/my%20file%25.png", { "/tmp/my file%.png" } },
        { "non-ASCII kept", "file:///tmp/%C3%A9t%C3%A9/%E2%9C%93.txt", { "/tmp/\u00e9t\u00e9/\u2713.txt" } },
        { "localhost is local", "file://localhost/etc/hosts", { "/etc/hosts" } },
        { "scheme in capitals", "FILE:///x", { "/x" } },
        { "blank lines skipped", "\nfile:///x\n\n", { "/x" } },
        { "plain text", "hello there", {} },
        { "a bare path is text", "/etc/passwd", {} },
        { "one line of text spoils the list", "file:///a\nnot a file", {} },
        { "another host", "file://server/share/a.txt", {} },
        { "web address", "https://example.test/a.png", {} },
        { "escape cut short", "file:///a%2", {} },
        { "bad hex", "file:///a%zz", {} },
        { "escaped NUL", "file:///a%00b", {} },
        { "control character", "file:///a\tb", {} },
        { "no path", "file://", {} },
        { "empty", "", {} },
    };
    for (auto const& c : cases) {
        std::vector<std::string> got;
        for (auto const& path : client::file_paths_from_uri_list(c.text))
            got.push_back(path.string());
        EXPECT_EQ(got, c.paths) << c.name;
    }
}

}

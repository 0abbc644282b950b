/*
 * Checks that open_url either hands a web address to the opener program as one untouched argument
 * or refuses it with a logged warning. A fake xdg-open, put first on PATH, writes the arguments of
 * each start to disk, and calls() reads them back, so the tests see real process starts. The fake
 * must be set up before open_url runs, and since starts are not waited for, the tests poll for
 * records before they compare them.
 */
#include "desktop/atomic_file.h"
#include "desktop/fake_link_opener.h"
#include "desktop/link_opener.h"

#include "test_helpers.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>

namespace desktop {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A stand-in opener on PATH that writes one record per start into a folder:
// the argument count, then each argument, every field ended by a NUL byte.
// Each start writes its own file and renames it when complete, since the
// link opener does not wait for one start before the next.
class FakeOpenerOnPath {
public:
    FakeOpenerOnPath()
        : m_path_env("PATH", (m_dir.path().string() + ":" + std::getenv("PATH")))
        , m_out_env("MORAVINE_FAKE_OPEN_OUT", (m_dir.path() / "calls").string())
    {
        std::filesystem::create_directories(m_dir.path() / "calls");
        auto script = m_dir.path() / "xdg-open";
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before it is made executable and started. For one argument "x" a record holds
        // the bytes 1, NUL, x, NUL.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "part=$(mktemp \"$MORAVINE_FAKE_OPEN_OUT/part.XXXXXX\")\n"
                                 "{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$part\"\n"
                                 "mv \"$part\" \"$part.call\"\n";
        ::chmod(script.c_str(), 0755);
    }

    // Every completed start so far, each as its list of arguments.
    std::vector<std::vector<std::string>> calls() const
    {
        std::vector<std::vector<std::string>> calls;
        for (auto const& entry : std::filesystem::directory_iterator(m_dir.path() / "calls")) {
            // An unfinished record is named like part.Ab12Cd and has the extension .Ab12Cd; the
            // rename makes it part.Ab12Cd.call. Skipping the rest keeps half-written records out.
            if (entry.path().extension() != ".call")
                continue;
            auto bytes = read_whole_file(entry.path());
            if (!bytes)
                continue;
            std::vector<std::string> fields;
            std::string field;
            // std::exchange hands over the finished field and leaves an empty one for the next.
            // Bytes after the last NUL are dropped, so a cut-off record shows up as a wrong count
            // below.
            for (char c : *bytes) {
                if (c != '\0')
                    field += c;
                else
                    fields.push_back(std::exchange(field, {}));
            }
            // The empty check must come first, as front() needs an element. A good record of one
            // argument has two fields, and 2 - 1 equals its leading "1". A bad one becomes an
            // entry that matches no address, so the test fails instead of passing over it.
            if (fields.empty() || std::to_string(fields.size() - 1) != fields.front())
                calls.push_back({ "<malformed record>" });
            else
                calls.emplace_back(fields.begin() + 1, fields.end());
        }
        return calls;
    }

    std::filesystem::path dir() const { return m_dir.path(); }

private:
    // Must stay the first member: both environment settings are built from its path, and members
    // are initialised in the order of declaration.
    testing::TempDir m_dir;
    testing::ScopedEnv m_path_env;
    testing::ScopedEnv m_out_env;
};

TEST(LinkOpener, AddressArrivesAsOneArgumentUnchanged)
{
    FakeOpenerOnPath fake;
    auto marker = fake.dir() / "pwned";
    // The touch commands would create the marker if a shell ever evaluated the address. They use
    // ${IFS} in place of a space, since an address with white space is refused before it reaches
    // the opener.
    std::string const addresses[] = {
        "https://example.test/",
        "HTTP://Example.test/Path",
        "https://example.test/a%20b?q=%22x%22&r=100%25",
        "https://example.test/?x=$(touch${IFS}" + marker.string() + ")&y=`touch${IFS}" + marker.string() + "`;touch${IFS}" + marker.string(),
        "https://example.test/'single'|pipe&amp>redirect<in\\back",
        "https://例え.test/絵文字😀",
    };
    XdgLinkOpener opener;
    for (auto const& address : addresses)
        open_url(opener, address);
    ASSERT_TRUE(testing::wait_until([&] { return fake.calls().size() == std::size(addresses); }));
    auto calls = fake.calls();
    // The opener runs each start on its own, so the records may come in any order.
    for (auto const& address : addresses)
        EXPECT_THAT(calls, ::testing::Contains(std::vector<std::string> { address }));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(LinkOpener, HostileAddressesAreRefusedAndLogged)
{
    struct Case {
        std::string address;
        char const* reason;
    };
    Case const cases[] = {
        { "--help", "starts with '-'" },
        { "-https://example.test/", "starts with '-'" },
        { "file:///etc/passwd", "only http and https" },
        { "javascript:alert(1)", "only http and https" },
        { "ftp://example.test/", "only http and https" },
        { "example.test", "only http and https" },
        { "", "only http and https" },
        { "https://", "no host" },
        { "http:///etc/passwd", "no host" },
        { "https://example.test/a b", "white space" },
        { "https://example.test/\n--new-window", "control character" },
        { std::string("https://example.test/\0x", 23), "control character" },
        { "https://example.test/\"quoted\"", "quote" },
    };
    FakeOpenerOnPath fake;
    XdgLinkOpener opener;
    for (auto const& c : cases) {
        // A new capture for each case, so a reason logged for an earlier address cannot satisfy
        // the check for this one.
        testing::LogCapture log(logging::notify);
        open_url(opener, c.address);
        EXPECT_THAT(log.text(), HasSubstr("warning could not open ")) << c.address;
        EXPECT_THAT(log.text(), HasSubstr(c.reason)) << c.address;
    }
    // One good address afterwards proves that none of the refused ones started
    // the opener: it is the only record.
    open_url(opener, "https://example.test/ok");
    ASSERT_TRUE(testing::wait_until([&] { return !fake.calls().empty(); }));
    // Leaves time for a wrongly started opener to finish its record, which may land after that of
    // the good address.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fake.calls(), (std::vector<std::vector<std::string>> { { "https://example.test/ok" } }));
}

TEST(LinkOpener, LogLineLeavesOutQueryAndFragment)
{
    FakeLinkOpener opener;
    testing::LogCapture log(logging::notify);
    // The quote is there to have the address refused, as that produces the log line. The expected
    // text keeps the path up to and including the quote and stops before the "?".
    open_url(opener, "https://example.test/reset\"?code=hunter2#frag");
    EXPECT_THAT(log.text(), HasSubstr("could not open https://example.test/reset\": URL contains a quote"));
    EXPECT_THAT(log.text(), Not(HasSubstr("hunter2")));
    EXPECT_TRUE(opener.opened().empty());
}

TEST(LinkOpener, MissingOpenerProgramIsLogged)
{
    XdgLinkOpener opener("moravine-no-such-opener");
    testing::LogCapture log(logging::notify);
    open_url(opener, "https://example.test/");
    // Checked without polling, so the failed start has to be reported before open_url returns.
    EXPECT_THAT(log.text(), HasSubstr("warning could not open https://example.test/: No such file or directory"));
}

}
}

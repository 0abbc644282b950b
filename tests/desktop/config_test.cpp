/*
 * Checks the way of the settings between a Config value, its JSON text and the file on disk. The
 * format tests compare exact text and put one table of inputs through both parse_config and
 * Config::load_from, so that parser and loader are held to the same rules. The file tests work in
 * a TempDir and look at what a save leaves behind: modes, links, new folders and temporary files.
 * The last test starts this same program as a child that saves in a loop, kills it at varying
 * moments and expects a complete file after each kill.
 */
#include "desktop/atomic_file.h"
#include "desktop/config.h"

#include "test_helpers.h"

#include <gmock/gmock.h>
#include <signal.h>

#include <fstream>
#include <sys/stat.h>
#include <random>

namespace desktop {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Both flags are the opposite of their defaults, and the theme, the list and the snooze time
// differ from them as well, so a field lost in saving or reading shows up in a comparison.
Config sample_config()
{
    Config config;
    config.base_url = "https://chat.example.test";
    config.last_email = "ana@example.test";
    config.close_to_tray = false;
    config.start_with_system = true;
    config.theme = "paper";
    // The second and third entries are made of two code points each, so an emoji has to be kept as
    // a text and not as a single character. The "array of seven" case below has the same three
    // written out.
    config.recent_emoji = { "\xF0\x9F\x98\x80", "\xE2\x9D\xA4\xEF\xB8\x8F", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" };
    config.email_reminder_snoozed_until = 1767225600;
    return config;
}

TEST(ConfigFormat, DefaultsAreWrittenExactly)
{
    // The full text pins the key order, the two-space indent, the empty list on one line and the
    // absence of a final line break.
    EXPECT_EQ(format_config(Config {}),
        "{\n"
        "  \"base_url\": \"" + std::string(default_base_url()) + "\",\n"
        "  \"last_email\": \"\",\n"
        "  \"close_to_tray\": true,\n"
        "  \"start_with_system\": false,\n"
        "  \"theme\": \"system\",\n"
        "  \"recent_emoji\": [],\n"
        "  \"email_reminder_snoozed_until\": 0\n"
        "}");
}

TEST(ConfigFormat, ListsEscapesAndLargeNumbersAreWrittenExactly)
{
    auto config = sample_config();
    config.last_email = "quote\" back\\ slash/ \n\r\t\b\f \x01\x1f \x7f";
    // The smallest value has no positive counterpart in 64 bits, so code that negates first and
    // then prints the digits would fail here.
    config.email_reminder_snoozed_until = INT64_MIN;
    EXPECT_EQ(format_config(config),
        "{\n"
        "  \"base_url\": \"https://chat.example.test\",\n"
        "  \"last_email\": \"quote\\\" back\\\\ slash/ \\n\\r\\t\\b\\f \\u0001\\u001f \x7f\",\n"
        "  \"close_to_tray\": false,\n"
        "  \"start_with_system\": true,\n"
        "  \"theme\": \"paper\",\n"
        "  \"recent_emoji\": [\n"
        "    \"\xF0\x9F\x98\x80\",\n"
        "    \"\xE2\x9D\xA4\xEF\xB8\x8F\",\n"
        "    \"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\"\n"
        "  ],\n"
        "  \"email_reminder_snoozed_until\": -9223372036854775808\n"
        "}");
    // The escapes and the extreme number must also survive being read back.
    EXPECT_EQ(parse_config(format_config(config)).value(), config);
}

TEST(ConfigRead, StrictRules)
{
    // The expected values start from the defaults and set just what the text names, because absent
    // optional fields keep their defaults.
    Config only_texts;
    only_texts.base_url = "https://b.test";
    only_texts.last_email = "e";
    Config tray_off = only_texts;
    tray_off.close_to_tray = false;
    Config full = sample_config();
    Config huge = only_texts;
    huge.email_reminder_snoozed_until = INT64_MAX;
    Config tiny = only_texts;
    tiny.email_reminder_snoozed_until = INT64_MIN;
    // The theme is not checked against a list of known names when it is read.
    Config neon = only_texts;
    neon.theme = "neon";

    struct Case {
        char const* name;
        std::string text;
        std::optional<Config> expected; // Nothing: invalid, the defaults apply.
    };
    // Both texts are required and keys are matched by exact case. Unknown keys may repeat, as "x"
    // does, but their values must still be well-formed JSON, while a known key may appear once
    // only. The array form fills the fields by position in the order they are saved, with two to
    // seven entries: three entries set close_to_tray and leave the rest at the defaults. The
    // snooze time must be written as a plain integer within 64 bits, so 2.0 and 1e3 are refused
    // although their values are whole.
    Case const cases[] = {
        { "only the two texts", R"({"base_url":"https://b.test","last_email":"e"})", only_texts },
        { "any key order and white space", " \t\r\n{ \"last_email\" : \"e\" , \"base_url\":\"https://b.test\" }\n\r\t ", only_texts },
        { "unknown keys of every kind", R"({"x":{"a":[1,{"b":null}]},"base_url":"https://b.test","y":1e5,"last_email":"e","x":2})", only_texts },
        { "any theme text", R"({"base_url":"https://b.test","last_email":"e","theme":"neon"})", neon },
        { "largest snooze", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":9223372036854775807})", huge },
        { "smallest snooze", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":-9223372036854775808})", tiny },
        { "array of two", R"(["https://b.test","e"])", only_texts },
        { "array of three", R"(["https://b.test","e",false])", tray_off },
        { "array of seven", R"(["https://chat.example.test","ana@example.test",false,true,"paper",["😀","❤️","👍🏽"],1767225600])", full },
        { "the saved form", format_config(full), full },
        { "no last_email", R"({"base_url":"https://b.test"})", std::nullopt },
        { "no base_url", R"({"last_email":"e"})", std::nullopt },
        { "key in other case", R"({"Base_url":"https://b.test","last_email":"e"})", std::nullopt },
        { "text for a bool", R"({"base_url":"https://b.test","last_email":"e","close_to_tray":"true"})", std::nullopt },
        { "number for a bool", R"({"base_url":"https://b.test","last_email":"e","start_with_system":1})", std::nullopt },
        { "null for a text", R"({"base_url":null,"last_email":"e"})", std::nullopt },
        { "null snooze", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":null})", std::nullopt },
        { "fraction snooze", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":1.5})", std::nullopt },
        { "whole fraction snooze", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":2.0})", std::nullopt },
        { "exponent snooze", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":1e3})", std::nullopt },
        { "snooze too large", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":9223372036854775808})", std::nullopt },
        { "snooze too small", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":-9223372036854775809})", std::nullopt },
        { "snooze as text", R"({"base_url":"https://b.test","last_email":"e","email_reminder_snoozed_until":"0"})", std::nullopt },
        { "emoji list with a number", R"({"base_url":"https://b.test","last_email":"e","recent_emoji":["😀",1]})", std::nullopt },
        { "emoji list as text", R"({"base_url":"https://b.test","last_email":"e","recent_emoji":"😀"})", std::nullopt },
        { "known key twice", R"({"base_url":"https://b.test","last_email":"e","theme":"a","theme":"b"})", std::nullopt },
        { "unknown key with broken value", R"({"base_url":"https://b.test","last_email":"e","x":[1,}})", std::nullopt },
        { "array of one", R"(["https://b.test"])", std::nullopt },
        { "empty array", "[]", std::nullopt },
        { "array of eight", R"(["https://b.test","e",true,false,"system",[],0,1])", std::nullopt },
        { "array with a wrong type", R"(["https://b.test","e","yes"])", std::nullopt },
        { "a second value after the object", R"({"base_url":"https://b.test","last_email":"e"} {})", std::nullopt },
        { "text after the object", R"({"base_url":"https://b.test","last_email":"e"}x)", std::nullopt },
        { "form feed after the object", "{\"base_url\":\"https://b.test\",\"last_email\":\"e\"}\f", std::nullopt },
        { "byte-order mark", "\xEF\xBB\xBF{\"base_url\":\"https://b.test\",\"last_email\":\"e\"}", std::nullopt },
        { "empty", "", std::nullopt },
        { "white space only", " \n\t\r ", std::nullopt },
        { "a bare string", R"("https://b.test")", std::nullopt },
        { "null", "null", std::nullopt },
        { "cut short", R"({"base_url":"https://b.test","last_email":"e")", std::nullopt },
        { "trailing comma", R"({"base_url":"https://b.test","last_email":"e",})", std::nullopt },
    };
    TempDir dir;
    auto path = dir.path() / "config.json";
    for (auto const& c : cases) {
        // Parsed directly first, because load_from returns a bare Config and would hide the reason
        // for a refusal.
        auto parsed = parse_config(c.text);
        if (c.expected) {
            ASSERT_TRUE(parsed.has_value()) << c.name << ": " << parsed.error();
            EXPECT_EQ(*parsed, *c.expected) << c.name;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.name;
        }
        // Through the file: an invalid one gives the complete defaults and
        // stays on disk untouched.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        // The stream above is a temporary that closes at the end of its statement, so the whole
        // text is in the file by now. No valid part of a refused text is kept: with "no
        // last_email", the base_url that was given is dropped as well.
        EXPECT_EQ(Config::load_from(path), c.expected.value_or(Config {})) << c.name;
        EXPECT_EQ(*read_whole_file(path), c.text) << c.name;
    }
}

TEST(ConfigFile, SavingTwiceGivesIdenticalBytesAndDropsUnknownKeys)
{
    TempDir dir;
    auto path = dir.path() / "deep" / "er" / "config.json";
    std::filesystem::create_directories(path.parent_path());
    // The extra key is no obstacle to reading, but Config has no place for it, so the next save
    // loses it.
    std::ofstream(path) << R"({"base_url":"https://b.test","last_email":"e","legacy":true})";
    auto config = Config::load_from(path);
    ASSERT_TRUE(config.save_to(path).has_value());
    auto first = *read_whole_file(path);
    ASSERT_TRUE(config.save_to(path).has_value());
    EXPECT_EQ(*read_whole_file(path), first);
    // The file ends where format_config ends; saving adds no line break.
    EXPECT_EQ(first.back(), '}');
    EXPECT_THAT(first, ::testing::Not(::testing::HasSubstr("legacy")));
    EXPECT_EQ(Config::load_from(path), config);
    // The temporary file sits beside the target under the same name plus ".tmp", and a finished
    // save has renamed it away.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    // The plain stream created the file with a mode set by the umask, so this also shows that a
    // save does not take over the old file's mode. Masking with perms::all leaves the nine read,
    // write and execute bits.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ConfigFile, LeftoverTemporaryFileLendsItsModeToNothing)
{
    // A save killed before its rename leaves config.json.tmp behind; one
    // made by something else may be readable by everyone or even be a link.
    TempDir dir;
    auto path = dir.path() / "config.json";
    auto temporary = dir.path() / "config.json.tmp";
    auto const owner_only = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    auto mode_of = [](std::filesystem::path const& p) { return std::filesystem::status(p).permissions() & std::filesystem::perms::all; };

    std::ofstream(temporary) << "left over";
    // This makes the mode 0744. Opening an existing file does not change its mode, so a save that
    // reused the leftover would carry 0744 over to config.json with the rename.
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    ASSERT_TRUE(sample_config().save_to(path).has_value());
    EXPECT_EQ(mode_of(path), owner_only);
    EXPECT_EQ(Config::load_from(path), sample_config());
    EXPECT_FALSE(std::filesystem::exists(temporary));

    // A link planted under the temporary name is replaced, not written
    // through: the file it points to stays as it was.
    auto elsewhere = dir.path() / "elsewhere";
    std::ofstream(elsewhere) << "untouched";
    std::filesystem::create_symlink(elsewhere, temporary);
    ASSERT_TRUE(sample_config().save_to(path).has_value());
    EXPECT_EQ(*read_whole_file(elsewhere), "untouched");
    // status() follows links, so if the planted link itself had been renamed to config.json, this
    // would report the mode of the file it points to.
    EXPECT_EQ(mode_of(path), owner_only);

    // An existing config readable by others is tightened by the next save.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::others_read);
    ASSERT_TRUE(sample_config().save_to(path).has_value());
    EXPECT_EQ(mode_of(path), owner_only);
}

// Under any umask the folders a save creates are the user's alone, so that
// nobody else can swap config.json for one naming another service origin.
TEST(ConfigFile, FoldersASaveCreatesAreOwnerOnlyUnderAnyUmask)
{
    auto mode_of = [](std::filesystem::path const& p) { return std::filesystem::status(p).permissions() & std::filesystem::perms::all; };
    // With mask 0000 nothing is taken away, so the narrow mode has to be asked for. 0277 also
    // takes the owner's write bit: a folder requested as 0700 would come out as 0500 and could not
    // take the next folder, and a file requested as 0600 would be 0400. The exact modes must
    // therefore be set after creation.
    for (mode_t mask : { 0000, 0022, 0277 }) {
        // The mask is printed in decimal: 0022 appears as 18 and 0277 as 191.
        SCOPED_TRACE(mask);
        TempDir dir;
        auto existing = dir.path() / "shared";
        std::filesystem::create_directory(existing);
        // Set explicitly, because the mode given at creation is cut by the umask the test was
        // started with.
        std::filesystem::permissions(existing, std::filesystem::perms::all);
        auto path = existing / "config" / "moravine" / "config.json";
        // The umask belongs to the whole process, so it is changed for the save alone. It is put
        // back before the assertion below, which would leave the test on failure.
        mode_t old = ::umask(mask);
        auto saved = sample_config().save_to(path);
        ::umask(old);
        ASSERT_TRUE(saved.has_value()) << saved.error();
        EXPECT_EQ(mode_of(existing / "config"), std::filesystem::perms::owner_all);
        EXPECT_EQ(mode_of(path.parent_path()), std::filesystem::perms::owner_all);
        EXPECT_EQ(mode_of(path), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // A folder that was there keeps its mode.
        EXPECT_EQ(mode_of(existing), std::filesystem::perms::all);
    }
}

TEST(ConfigFile, MissingOrUnreadableFilesGiveTheDefaults)
{
    TempDir dir;
    EXPECT_EQ(Config::load_from(dir.path() / "missing.json"), Config {});
    // A folder in place of the file exists but cannot be read as one, and counts as unreadable.
    EXPECT_EQ(Config::load_from(dir.path()), Config {});
}

TEST(ConfigFile, SaveCreatesFoldersAndReportsFailures)
{
    TempDir dir;
    auto config = sample_config();
    ASSERT_TRUE(config.save_to(dir.path() / "a" / "b" / "config.json").has_value());
    EXPECT_EQ(Config::load_from(dir.path() / "a" / "b" / "config.json"), config);

    // A plain file where a folder is needed makes the save fail without relying on permissions,
    // which would not stop a test run as root.
    std::ofstream(dir.path() / "file") << "in the way";
    auto failed = config.save_to(dir.path() / "file" / "config.json");
    ASSERT_FALSE(failed.has_value());
    // The error names the step that failed.
    EXPECT_THAT(failed.error(), ::testing::HasSubstr("create temporary file"));
}

TEST(ConfigFile, SymbolicLinkIsWrittenThrough)
{
    TempDir dir;
    auto real = dir.path() / "dotfiles" / "moravine.json";
    std::filesystem::create_directories(real.parent_path());
    // An empty object lacks both required texts and would load as the defaults, so the comparison
    // at the end can succeed only if the save reached this file.
    std::ofstream(real) << "{}";
    auto link = dir.path() / "config.json";
    std::filesystem::create_symlink(real, link);
    // Renaming onto the link's own name would replace the link with a plain file, so the save has
    // to find the link's target first and replace that. A link under the temporary name is treated
    // the other way, as tested above.
    ASSERT_TRUE(sample_config().save_to(link).has_value());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Config::load_from(real), sample_config());
}

TEST(ConfigFile, PathFollowsTheConfigurationFolder)
{
    TempDir dir;
    {
        testing::ScopedEnv config_home("XDG_CONFIG_HOME", dir.path().string());
        EXPECT_EQ(config_path(), dir.path() / "moravine" / "config.json");

        auto config = sample_config();
        // save() and load() without a path go through config_path().
        ASSERT_TRUE(config.save().has_value());
        EXPECT_EQ(Config::load(), config);
    }
    {
        testing::ScopedEnv home("HOME", dir.path().string());
        // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config under HOME.
        testing::ScopedEnv relative("XDG_CONFIG_HOME", std::string("relative/dir"));
        EXPECT_EQ(config_path(), dir.path() / ".config" / "moravine" / "config.json");
    }
    {
        testing::ScopedEnv home("HOME", std::nullopt);
        testing::ScopedEnv config_home("XDG_CONFIG_HOME", std::nullopt);
        // With neither variable there is no path at all. Loading then gives the defaults, and
        // saving counts as a success, not as an error.
        EXPECT_EQ(config_path(), std::nullopt);
        EXPECT_EQ(Config::load(), Config {});
        EXPECT_TRUE(sample_config().save().has_value());
    }
}

// Saves one of two large configurations after the other, forever, until the
// parent test kills the process.
[[noreturn]] void save_until_killed(std::filesystem::path const& path)
{
    // Both configurations end up with 4003 emoji but differ in length, as an entry of a takes four
    // bytes and one of b a single byte. The size gives a kill time to land within a write, and the
    // alternation would expose a file overwritten in place.
    Config a = sample_config();
    Config b = sample_config();
    for (int i = 0; i < 4000; ++i) {
        a.recent_emoji.push_back("\xF0\x9F\x98\x80");
        b.recent_emoji.push_back("b");
    }
    // Even rounds save a, odd rounds save b. The result is dropped, since the parent judges by the
    // file alone.
    for (std::uint64_t round = 0;; ++round)
        (void)((round % 2 == 0) ? a : b).save_to(path);
}

TEST(ConfigFile, SaveKilledAtAnyMomentNeverLeavesATruncatedFile)
{
    // The child enters the same test and turns off here. This has to come before anything else,
    // and the parent sets the variable only further down, so it passes by itself.
    if (char const* path = std::getenv("MORAVINE_CONFIG_SAVE_LOOP"))
        save_until_killed(path);

    TempDir dir;
    auto path = dir.path() / "config.json";
    testing::ScopedEnv loop("MORAVINE_CONFIG_SAVE_LOOP", path.string());
    // The fixed seed repeats the same delays in each run, though where in a save a kill lands
    // still depends on scheduling.
    std::mt19937 random(12345);
    std::string filter = "--gtest_filter=" + testing::current_test_name();
    std::string self = testing::self_path();
    int checked = 0;
    for (int round = 0; round < 30; ++round) {
        // posix_spawn takes pointers to non-const characters, hence data() on strings that outlive
        // the loop. The filter limits the child to this one test.
        char* argv[] = { self.data(), filter.data(), nullptr };
        pid_t pid = 0;
        // posix_spawn returns the error number itself, with 0 for success. The child gets environ,
        // and with it the path to save to.
        ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
        // Let it get going (the first round waits for the first file), then
        // kill it somewhere in the middle of a save.
        if (round == 0) {
            // Without this wait the first child could be killed before any file exists. Later
            // rounds always have the file of an earlier one.
            ASSERT_TRUE(testing::wait_until([&] { return std::filesystem::exists(path); }, 10s));
        }
        // Between 1 and 40 milliseconds. A child killed before its first save finishes leaves the
        // previous file, which must be just as complete.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 40000)(random)));
        ::kill(pid, SIGKILL);
        // Waiting for the child makes sure it has ended before the file is read, and leaves no
        // zombie process behind.
        int status = 0;
        ::waitpid(pid, &status, 0);

        auto text = read_whole_file(path);
        ASSERT_TRUE(text.has_value()) << "round " << round;
        auto parsed = parse_config(*text);
        ASSERT_TRUE(parsed.has_value()) << "round " << round << ": " << text->size() << " bytes, " << parsed.error();
        // Three entries from sample_config plus the 4000 added, the same for a and b, so it does
        // not matter which of them was saved last.
        EXPECT_EQ(parsed->recent_emoji.size(), 4003u);
        ++checked;
    }
    EXPECT_EQ(checked, 30);
}

}
}

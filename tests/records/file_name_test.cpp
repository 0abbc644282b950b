#include "records/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace records {
namespace {

TEST(SafeFileName, ReducesToAPlainBaseName)
{
    struct Case {
        std::string_view name;
        std::string_view safe;
    };
    Case const cases[] = {
        { "agenda.pdf", "agenda.pdf" },
        { "Q1 report.xlsx", "Q1 report.xlsx" },
        { "caf\xC3\xA9 \xF0\x9F\x90\xB1.png", "caf\xC3\xA9 \xF0\x9F\x90\xB1.png" },
        // Never a hidden name: leading dots go.
        { ".profile", "profile" },
        { "../../.bashrc", "bashrc" },
        { "...tar.gz", "tar.gz" },
        { ". .hidden", "hidden" },
        { "....", "download" },
        { "v1.2.", "v1.2." },
        { "archive.tar.gz", "archive.tar.gz" },
        // Separators of either kind: only the last component is kept.
        { "../../.ssh/authorized_keys", "authorized_keys" },
        { "..\\..\\evil.bat", "evil.bat" },
        { "/etc/passwd", "passwd" },
        { "C:\\Users\\x\\boot.ini", "boot.ini" },
        { "photos/", "photos" },
        { "a/b\\c.txt", "c.txt" },
        // Nothing usable left.
        { "", "download" },
        { ".", "download" },
        { "..", "download" },
        { "../", "download" },
        { "dir/..", "download" },
        { "///", "download" },
        { "   ", "download" },
        // Control characters go, also when dropping them would leave a dot name.
        { "re\nport\t.txt", "report.txt" },
        { "a\x7F" "b\x1B[31m.txt", "ab[31m.txt" },
        { "x\xC2\x85y.txt", "xy.txt" },
        { ".\x01.", "download" },
        { std::string_view("nul\0.txt", 8), "nul.txt" },
        // Format characters go: the bidi controls, which make "\u202Egnp.exe"
        // show as "exe.png", the isolates, zero-width ones and the BOM.
        { "\xE2\x80\xAEgnp.exe", "gnp.exe" },
        { "a\xE2\x81\xA6" "b\xE2\x81\xA7" "c\xE2\x81\xA8" "d\xE2\x81\xA9.txt", "abcd.txt" },
        { "in\xE2\x80\x8Bvisible\xE2\x80\x8F.txt\xEF\xBB\xBF", "invisible.txt" },
        { "\xE2\x80\xAE.\xE2\x80\xAC.exe", "exe" },
        { "tag\xF3\xA0\x80\x81\xF3\xA0\x81\xA1.txt", "tag.txt" },
        // Visible characters next to those ranges stay.
        { "\xE2\x80\x90" "dash\xE2\x81\xB0.txt", "\xE2\x80\x90" "dash\xE2\x81\xB0.txt" },
        // Blanks around the name, and bytes that are not UTF-8.
        { "  spaced name.txt  ", "spaced name.txt" },
        { "bad\xFF\xC0name.txt", "badname.txt" },
        { "cut\xE2\x82", "cut" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(safe_file_name(c.name), c.safe) << "name: " << ::testing::PrintToString(std::string(c.name));
}

TEST(SafeFileName, LongNamesKeepTheirExtension)
{
    std::string long_stem(300, 'a');
    std::string safe = safe_file_name(long_stem + ".pdf");
    EXPECT_EQ(safe.size(), 255u);
    EXPECT_EQ(safe, std::string(251, 'a') + ".pdf");

    // A cut never splits a character.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9";
    safe = safe_file_name(accents + ".txt");
    EXPECT_LE(safe.size(), 255u);
    EXPECT_EQ(safe.substr(safe.size() - 4), ".txt");
    EXPECT_EQ((safe.size() - 4) % 2, 0u) << "whole two-byte characters only";

    // An extension too long to be one is cut like the rest.
    safe = safe_file_name("a." + std::string(300, 'b'));
    EXPECT_EQ(safe, "a." + std::string(253, 'b'));
}

TEST(SafeFileName, ACutNeverEndsTheNameWithABlank)
{
    // Without an extension to keep, the cut at 255 bytes falls right after
    // the blanks; a blank must not become the end of the name.
    std::string safe = safe_file_name(std::string(250, 'a') + "      " + std::string(100, 'b'));
    EXPECT_EQ(safe, std::string(250, 'a'));
    EXPECT_EQ(safe_file_name(safe), safe) << "a safe name stays as it is";
}

}
}

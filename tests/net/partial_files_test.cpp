#include "net/body_file.h"
#include "net/partial_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PartialFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("moravine-partial-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir / "saves");
        fs::create_directories(m_dir / "elsewhere");
        m_record = m_dir / "state" / "downloads-in-progress";
        net::keep_partial_record(m_record);
    }
    void TearDown() override
    {
        net::keep_partial_record({});
        fs::remove_all(m_dir);
    }

    // A process that starts these downloads and is killed before any ends.
    void killed_while_saving(std::vector<fs::path> const& targets, std::string const& bytes = "half of it")
    {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (auto const& target : targets) {
                auto* file = new net::BodyFile;
                if (!net::BodyFile::open(*file, target))
                    ::_exit(1);
                // In pieces, as a reply arrives.
                for (std::size_t at = 0; at < bytes.size(); at += 16 * 1024) {
                    if (!file->write(std::string_view(bytes).substr(at, 16 * 1024)))
                        ::_exit(1);
                }
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (auto const& target : targets)
            ASSERT_TRUE(fs::exists(part_of(target))) << target;
    }

    static fs::path part_of(fs::path target) { return target += ".part"; }

    fs::path m_dir;
    fs::path m_record;
};

TEST_F(PartialFiles, AStartRemovesWhatAKillLeftAndNothingElse)
{
    auto saves = m_dir / "saves";
    killed_while_saving({ saves / "report.pdf", saves / "photo.jpg", m_dir / "elsewhere" / "line\nbreak.txt" });
    // The record's folder is this user's alone.
    EXPECT_EQ(fs::status(m_record.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // Since the kill: the user replaced one temporary file by a file of
    // their own, and keeps another program's ".part" file beside them.
    // (Written beside it and moved over it, so that it cannot take the
    // freed inode of the file it replaces.)
    std::ofstream(saves / "photo.jpg.new") << "the user's";
    fs::rename(saves / "photo.jpg.new", part_of(saves / "photo.jpg"));
    std::ofstream(saves / "browser.zip.part") << "another program's";

    net::keep_partial_record(m_record);
    EXPECT_FALSE(fs::exists(part_of(saves / "report.pdf")));
    EXPECT_FALSE(fs::exists(part_of(m_dir / "elsewhere" / "line\nbreak.txt")));
    EXPECT_TRUE(fs::exists(part_of(saves / "photo.jpg")));
    EXPECT_TRUE(fs::exists(saves / "browser.zip.part"));
    // The record forgot them all: the replaced file stays for good.
    net::keep_partial_record(m_record);
    EXPECT_TRUE(fs::exists(part_of(saves / "photo.jpg")));
}

TEST_F(PartialFiles, TheNextSaveAnywhereRemovesThemButNotOnesInProgress)
{
    killed_while_saving({ m_dir / "elsewhere" / "old.bin" });

    net::BodyFile running;
    ASSERT_TRUE(net::BodyFile::open(running, m_dir / "saves" / "running.bin"));
    EXPECT_FALSE(fs::exists(m_dir / "elsewhere" / "old.bin.part"));

    // A second download while the first still runs leaves the first alone.
    net::BodyFile second;
    ASSERT_TRUE(net::BodyFile::open(second, m_dir / "saves" / "second.bin"));
    EXPECT_TRUE(fs::exists(m_dir / "saves" / "running.bin.part"));
    ASSERT_TRUE(running.write("all of it"));
    ASSERT_TRUE(running.finish());
    second.discard();

    // Finished and discarded downloads are no longer noted.
    net::keep_partial_record(m_record);
    EXPECT_TRUE(fs::exists(m_dir / "saves" / "running.bin"));
    std::ifstream record(m_record);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), "");
}

TEST_F(PartialFiles, AFileWrittenInPlaceOfALeftoverIsKeptThoughItHasTheSameInode)
{
    // Rewrites the leftover through its own inode, as a user's program that
    // truncates and writes may, or as a new file that takes the freed inode.
    struct Case {
        char const* name;
        bool rewrite;
        std::string content;
        // Seconds added to the leftover's own modification time afterwards,
        // or none to leave the time the rewrite gave.
        std::optional<int> time_shift;
        bool removed;
    };
    // Several blocks of the download reached the file before the kill, and
    // the rest of the reply was still in memory.
    std::string written(net::BodyFile::flush_bytes * 3 + 100, 'x');
    auto left_size = net::BodyFile::flush_bytes * 3;
    Case const cases[] = {
        { "the leftover itself", false, "", std::nullopt, true },
        { "other content", true, "the user's notes", std::nullopt, false },
        { "same size, other time", true, std::string(left_size, 'y'), 1, false },
        { "same time, other size", true, std::string(left_size - 1, 'y'), 0, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = m_dir / "saves" / "big.iso";
        killed_while_saving({ target }, written);
        auto part = part_of(target);
        ASSERT_EQ(fs::file_size(part), left_size);
        struct stat before {};
        ASSERT_EQ(::stat(part.c_str(), &before), 0);
        if (c.rewrite) {
            std::ofstream(part, std::ios::binary | std::ios::trunc) << c.content;
            if (c.time_shift) {
                timespec times[2] = { before.st_atim, before.st_mtim };
                times[1].tv_sec += *c.time_shift;
                ASSERT_EQ(::utimensat(AT_FDCWD, part.c_str(), times, 0), 0);
            }
            struct stat after {};
            ASSERT_EQ(::stat(part.c_str(), &after), 0);
            ASSERT_EQ(after.st_ino, before.st_ino);
        }

        net::keep_partial_record(m_record);
        EXPECT_EQ(!fs::exists(part), c.removed);
        fs::remove(part);
    }
}

}

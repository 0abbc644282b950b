#pragma once

// Helpers for the tests over SDL's own drivers. SDL reads its driver once per
// process, so each such test runs its body in a fresh copy of the test
// program (gtest's "threadsafe" death-test style re-executes it) with the
// environment it needs.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace audio::testing {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs `body` in its own process with `environment` set; the test fails
// when the body's checks fail there.
inline void in_own_process(Environment const& environment, std::function<void()> const& body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (auto const& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            // The child does not print its failures; collect them and tell
            // the parent on stderr, which it shows.
            ::testing::TestPartResultArray results;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                body();
            }
            int failed = 0;
            for (int i = 0; i < results.size(); ++i) {
                auto const& result = results.GetTestPartResult(i);
                if (result.failed()) {
                    ++failed;
                    std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                        result.line_number(), result.message());
                }
            }
            std::fflush(nullptr);
            std::_Exit(failed == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A folder of its own for one test's files, removed with the object. The
// copy of the program that runs the body finds the parent's folder through
// the environment, so both see the same files.
class ScratchDir {
public:
    explicit ScratchDir(std::string const& name)
    {
        std::string const variable = "MORAVINE_AUDIO_SCRATCH_" + name;
        if (char const* inherited = std::getenv(variable.c_str())) {
            m_path = inherited;
            return;
        }
        m_path = std::filesystem::temp_directory_path() / ("moravine-audio-" + name + "-" + std::to_string(::getpid()));
        m_owner = true;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        ::setenv(variable.c_str(), m_path.c_str(), 1);
    }
    ~ScratchDir()
    {
        if (!m_owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(ScratchDir const&) = delete;
    ScratchDir& operator=(ScratchDir const&) = delete;

    std::filesystem::path operator/(std::string const& file) const { return m_path / file; }

private:
    std::filesystem::path m_path;
    bool m_owner { false };
};

inline void write_samples(std::filesystem::path const& path, std::vector<std::int16_t> const& samples)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<char const*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

inline std::vector<std::int16_t> read_samples(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// One channel of interleaved frames.
inline std::vector<std::int16_t> channel(std::vector<std::int16_t> const& frames, std::size_t channels, std::size_t which)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = which; i < frames.size(); i += channels)
        out.push_back(frames[i]);
    return out;
}

// Mean power of one frequency in the samples (Goertzel), relative to full scale.
inline double tone_power(std::span<std::int16_t const> samples, double hz, double rate = 48000.0)
{
    if (samples.empty())
        return 0.0;
    double const coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::int16_t sample : samples) {
        double const s0 = sample / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double const power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    double const n = static_cast<double>(samples.size());
    return power / (n * n);
}

}

/*
 * Checks how a device configuration is chosen and described, and how open_streams builds, starts
 * and gives up streams, all without a real device. The choice and JSON tests query a TableDevice,
 * which answers from the fields of a FakeDevice. The OpenFixture tests go through FakeAudioBackend
 * instead, pushing samples into the fake streams, pulling them out or making them fail. The
 * fixture's callbacks hold shared_ptr copies, so the reference counts reveal whether a closed or
 * failed open has let go of them.
 */
#include "call/audio/errors.h"
#include "call/audio/fake_backend.h"
#include "call/audio/streams.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using audio::ConfigRange;
using audio::DeviceConfig;
using audio::Direction;
using audio::FakeDevice;
using audio::SampleFormat;
using Samples = std::vector<std::int16_t>;

// A device described by its ranges and default configuration only.
class TableDevice final : public audio::AudioDevice {
public:
    explicit TableDevice(FakeDevice spec)
        : m_spec(std::move(spec))
    {
    }
    // A fixed answer is enough, because the tests that use this class look only at configurations,
    // names and formats.
    Direction direction() const override { return Direction::Capture; }
    util::Expected<std::string, std::string> name() const override { return m_spec.name; }
    util::Expected<std::vector<ConfigRange>, std::string> supported_configs() const override { return m_spec.ranges; }
    util::Expected<DeviceConfig, std::string> default_config() const override { return m_spec.default_config; }

private:
    // The name, ranges and default configuration each hold either a value or an error text. A test
    // makes one query fail by storing util::unexpected in that field.
    FakeDevice m_spec;
};

// The default of 6 channels, 44100 Hz and U8 matches no range in the table below, so a result with
// 6 channels can only have come from the fallback.
FakeDevice with_ranges(std::vector<ConfigRange> ranges, DeviceConfig fallback = { 6, 44100, SampleFormat::U8 })
{
    FakeDevice device;
    device.ranges = std::move(ranges);
    device.default_config = fallback;
    return device;
}

// Folds the choice or its error into one string, so that a table row can state either outcome in
// the same column.
std::string chosen(FakeDevice spec)
{
    auto result = audio::choose_config(TableDevice(std::move(spec)));
    if (!result)
        return "error: " + result.error();
    return std::to_string(result->config.channels) + " ch " + std::to_string(result->config.rate) + " "
        + std::string(audio::format_name(result->format));
}

TEST(ChooseConfig, FewestChannelsAmongRangesThatAllowTheCallRate)
{
    struct Case {
        char const* what;
        FakeDevice device;
        std::string expected;
    };
    // with_ranges takes only a list of ranges, so the error is put in place of the empty list
    // afterwards. The default configuration stays valid, which proves that a failed listing does
    // not fall back to it.
    FakeDevice listing_fails = with_ranges({});
    listing_fails.ranges = util::unexpected(std::string(audio::errors::device_gone));
    FakeDevice no_default = with_ranges({});
    no_default.default_config = util::unexpected(std::string(audio::errors::no_default_config));

    // In the mono row both ranges contain 48000, and 1 channel beats 2 although it is listed
    // later. In the skipping row 8000 to 44100 ends too low and 48001 to 96000 starts too high,
    // which leaves the 8-channel range. When the default is used, its channels and format are kept
    // but its 44100 becomes 48000.
    std::vector<Case> cases {
        { "one range", with_ranges({ { 2, 8000, 96000, SampleFormat::F32 } }), "2 ch 48000 F32" },
        { "tie keeps the first", with_ranges({ { 2, 48000, 48000, SampleFormat::F32 }, { 2, 48000, 48000, SampleFormat::I16 } }),
            "2 ch 48000 F32" },
        { "a later mono range wins",
            with_ranges({ { 2, 44100, 48000, SampleFormat::I16 }, { 1, 48000, 192000, SampleFormat::F32 } }), "1 ch 48000 F32" },
        { "rate bounds are inclusive", with_ranges({ { 4, 48000, 48000, SampleFormat::I16 } }), "4 ch 48000 I16" },
        { "ranges below or above 48000 are skipped",
            with_ranges({ { 1, 8000, 44100, SampleFormat::I16 }, { 1, 48001, 96000, SampleFormat::I16 },
                { 8, 8000, 48000, SampleFormat::I16 } }),
            "8 ch 48000 I16" },
        { "other formats are skipped, however few their channels",
            with_ranges({ { 1, 8000, 48000, SampleFormat::I32 }, { 3, 8000, 48000, SampleFormat::F32 } }), "3 ch 48000 F32" },
        { "only 32-bit integer ranges: the default at 48000 with its own format",
            with_ranges({ { 2, 8000, 48000, SampleFormat::I32 } }, { 2, 44100, SampleFormat::I32 }), "2 ch 48000 I32" },
        { "no ranges: the default whatever its format", with_ranges({}), "6 ch 48000 U8" },
        { "listing fails: its text, no fallback", listing_fails, "error: " + std::string(audio::errors::device_gone) },
        { "no default either", no_default, "error: " + std::string(audio::errors::no_default_config) },
    };
    // The description is printed with a mismatch, since all rows share this one check.
    for (Case const& c : cases)
        EXPECT_EQ(chosen(c.device), c.expected) << c.what;
}

TEST(DeviceInfoJson, KeysSortedAndNameOrEmpty)
{
    FakeDevice mic = audio::fake_microphone(2, SampleFormat::F32);
    mic.name = std::string("USB Headset: Mic");
    EXPECT_EQ(json::to_json_text(audio::device_info_json(TableDevice(mic), 48000, 2, SampleFormat::F32)),
        R"({"channels":2,"device":"USB Headset: Mic","format":"F32","rate":48000})");
    // A device that cannot tell its name still gets described, with an empty string in place of
    // the error. The call below also passes 1 channel and I24, unlike the microphone's own 2 and
    // F32, to show that these values come from the arguments.
    mic.name = util::unexpected(std::string("gone"));
    EXPECT_EQ(json::to_json_text(audio::device_info_json(TableDevice(mic), 48000, 1, SampleFormat::I24)),
        R"({"channels":1,"device":"","format":"I24","rate":48000})");
}

TEST(FormatName, EveryFormatHasItsText)
{
    std::string all;
    // The loop casts each number from 0 up to F64, so it relies on the enumerators being
    // contiguous with F64 last. A format added after F64 would go unchecked until this bound is
    // moved.
    for (int f = 0; f <= static_cast<int>(SampleFormat::F64); ++f)
        all += std::string(audio::format_name(static_cast<SampleFormat>(f))) + " ";
    // Comparing one joined string pins the order of the enumerators as well as their names.
    EXPECT_EQ(all, "I8 I16 I24 I32 I64 U8 U16 U32 U64 F32 F64 ");
}

struct OpenFixture : ::testing::Test {
    audio::FakeAudioBackend backend;
    // The fixture holds one reference and each living copy of the callback adds another. A
    // use_count of 1 therefore means that no callback is left.
    std::shared_ptr<int> sink_alive = std::make_shared<int>(0);
    std::shared_ptr<int> source_alive = std::make_shared<int>(0);
    Samples heard;

    audio::CaptureSink sink()
    {
        // The sink writes into the fixture through this, so the fixture must outlive the streams.
        // Each block replaces heard, leaving only the latest one to compare.
        return [this, keep = sink_alive](std::span<std::int16_t const> block) { heard.assign(block.begin(), block.end()); };
    }
    audio::PlaybackSource source()
    {
        // The constant 1000 makes a pulled sample easy to trace through the conversion to the
        // device's format.
        return [keep = source_alive](std::span<std::int16_t> block) { std::fill(block.begin(), block.end(), 1000); };
    }
    // Both callbacks were destroyed with whatever failed.
    bool callbacks_gone() const { return sink_alive.use_count() == 1 && source_alive.use_count() == 1; }
};

TEST_F(OpenFixture, NeitherDirectionOpensNothing)
{
    // Asking for neither direction is a success with empty streams and not an error, and it builds
    // nothing on the backend.
    auto streams = audio::open_streams(backend, std::nullopt, std::nullopt);
    ASSERT_TRUE(streams);
    EXPECT_FALSE(streams->has_input());
    EXPECT_FALSE(streams->has_output());
    EXPECT_EQ(json::to_json_text(streams->info()), "{}");
    EXPECT_EQ(backend.builds(Direction::Capture) + backend.builds(Direction::Playback), 0U);
}

TEST_F(OpenFixture, BothDirectionsRunAndDescribeTheirDevices)
{
    // A stereo float microphone makes the captured samples go through both the downmix and the
    // conversion to 16 bits.
    backend.set_device(Direction::Capture, audio::fake_microphone(2, SampleFormat::F32));
    auto streams = audio::open_streams(backend, sink(), source());
    ASSERT_TRUE(streams) << streams.error();
    EXPECT_EQ(json::to_json_text(streams->info()),
        R"({"input":{"channels":2,"device":"Fake microphone","format":"F32","rate":48000},)"
        R"("output":{"channels":2,"device":"Fake speaker","format":"F32","rate":48000}})");

    // The first frame averages to 0.375, and 0.375 * 32767 = 12287.6 is cut to 12287. The second
    // averages to -1.0 and gives -32767, so full scale is 32767 on both sides.
    std::vector<float> stereo { 0.5F, 0.25F, -1.0F, -1.0F };
    ASSERT_TRUE(backend.capture(std::span<float const>(stereo)));
    EXPECT_EQ(heard, (Samples { 12287, -32767 }));
    // With two interleaved channels, index 3 is the right sample of the second frame, so the mono
    // source must have reached both channels.
    auto played = backend.pull_f32(4);
    ASSERT_TRUE(played);
    EXPECT_FLOAT_EQ((*played)[3], static_cast<float>(1000 / 32767.0));

    // Replacing the result destroys the streams. The backend must then have none left, and both
    // callbacks must be released with them.
    streams = audio::OpenResult(audio::AudioStreams());
    EXPECT_FALSE(backend.stream(Direction::Capture));
    EXPECT_FALSE(backend.stream(Direction::Playback));
    EXPECT_TRUE(callbacks_gone());
}

TEST_F(OpenFixture, UnusualFormatIsBuiltWithFloatSamples)
{
    // I32 is not a format that the choice accepts, so this microphone is opened with its default
    // configuration.
    backend.set_device(Direction::Capture, with_ranges({ { 2, 8000, 48000, SampleFormat::I32 } }, { 2, 44100, SampleFormat::I32 }));
    backend.set_device(Direction::Playback, audio::fake_speaker(1, SampleFormat::I16));
    auto streams = audio::open_streams(backend, sink(), source());
    ASSERT_TRUE(streams);
    // The description keeps the device's own format, I32, although the stream itself is built with
    // float samples.
    EXPECT_EQ(json::to_json_text(*streams->info().find("input")->find("format")), R"("I32")");
    EXPECT_TRUE(backend.stream(Direction::Capture)->f32);
    EXPECT_FALSE(backend.stream(Direction::Playback)->f32);
    // A mono 16-bit speaker needs no conversion, so the source's values arrive unchanged.
    EXPECT_EQ(backend.pull_i16(3), (Samples { 1000, 1000, 1000 }));
}

TEST_F(OpenFixture, FailuresOpenNothingAndPassTheirTextOn)
{
    struct Case {
        char const* what;
        std::optional<FakeDevice> mic;
        std::optional<FakeDevice> speaker;
        std::string error;
        // The expected counts pin down the order of work: the microphone is built before the
        // speaker is looked up, so a missing speaker still shows 1 capture build. A build that is
        // refused is not counted.
        std::size_t capture_builds;
        std::size_t playback_builds;
    };
    // These devices fail at different stages: when the stream is built, when it is started, and
    // when the configurations are listed.
    FakeDevice mic_refuses = audio::fake_microphone();
    mic_refuses.build_error = std::string(audio::errors::config_refused);
    FakeDevice speaker_gone = audio::fake_speaker();
    speaker_gone.play_error = std::string(audio::errors::stream_device_gone);
    FakeDevice speaker_unlisted = audio::fake_speaker();
    speaker_unlisted.ranges = util::unexpected(std::string(audio::errors::invalid_argument_listing));

    std::vector<Case> cases {
        { "no microphone, though a speaker exists", std::nullopt, audio::fake_speaker(), "no microphone", 0, 0 },
        { "no speaker", audio::fake_microphone(), std::nullopt, "no speaker", 1, 0 },
        { "microphone cannot be built", mic_refuses, audio::fake_speaker(), std::string(audio::errors::config_refused), 0, 0 },
        { "speaker will not start after the microphone did", audio::fake_microphone(), speaker_gone,
            std::string(audio::errors::stream_device_gone), 1, 1 },
        { "speaker's configurations cannot be read", audio::fake_microphone(), speaker_unlisted,
            std::string(audio::errors::invalid_argument_listing), 1, 0 },
    };
    for (Case const& c : cases) {
        // Each case gets its own backend so that its build counts start at zero.
        audio::FakeAudioBackend fresh;
        fresh.set_device(Direction::Capture, c.mic);
        fresh.set_device(Direction::Playback, c.speaker);
        auto streams = audio::open_streams(fresh, sink(), source());
        ASSERT_FALSE(streams) << c.what;
        EXPECT_EQ(streams.error(), c.error) << c.what;
        EXPECT_EQ(fresh.builds(Direction::Capture), c.capture_builds) << c.what;
        EXPECT_EQ(fresh.builds(Direction::Playback), c.playback_builds) << c.what;
        // Nothing is left running, and the callbacks went with the failure.
        EXPECT_FALSE(fresh.stream(Direction::Capture)) << c.what;
        EXPECT_FALSE(fresh.stream(Direction::Playback)) << c.what;
        // The counters belong to the fixture and are shared by all cases, so a callback kept alive
        // by one case would make the later ones fail as well.
        EXPECT_TRUE(callbacks_gone()) << c.what;
    }
}

TEST_F(OpenFixture, StreamErrorsAreOnlyLogged)
{
    auto streams = audio::open_streams(backend, sink(), source());
    ASSERT_TRUE(streams);
    EXPECT_TRUE(backend.fail(Direction::Capture, std::string(audio::errors::device_gone)));
    EXPECT_TRUE(backend.fail(Direction::Playback, audio::errors::backend_specific("broken pipe")));
    // An error reported by a running stream neither closes it nor removes it from the result: the
    // input is still there and the speaker still counts as playing.
    EXPECT_TRUE(streams->has_input());
    EXPECT_TRUE(backend.stream(Direction::Playback)->playing);
}

}

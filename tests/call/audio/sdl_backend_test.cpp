/*
 * Runs the SDL audio backend, and the stream, ringer, blip and watchdog code on top of it, against
 * SDL's dummy, disk and ALSA drivers, so no sound hardware is needed. The code before
 * in_own_process runs in the parent and again in the re-executed child, while the body runs in the
 * child alone. Disk tests prepare in.raw first, then open streams, and some read the speaker file
 * back to judge what was played. Callbacks arrive on audio threads in real time, so the bodies
 * share atomics with them and wait by polling or sleeping.
 */
#include "call/audio/errors.h"
#include "call/audio/ringer.h"
#include "call/audio/sdl_backend.h"
#include "call/audio/streams.h"
#include "call/audio/watch.h"
#include "json/writer.h"
#include "log_capture.h"
#include "sdl_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using audio::testing::in_own_process;
using audio::testing::ScratchDir;

// Waits up to 5 s for the condition.
template<typename Condition>
bool eventually(Condition condition)
{
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    auto const until = std::chrono::steady_clock::now() + 5s;
    // The condition is tried before the deadline is looked at, so one that already holds returns
    // without sleeping. It may run hundreds of times, so any side effect it has must be fit for
    // repeating.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Sound on both devices' drivers: the disk driver reads the microphone from
// a file and writes the speaker to one; both are paced like a real device.
audio::testing::Environment disk(ScratchDir const& dir, std::string speaker_file = {})
{
    // The parent and the child build the same paths, since ScratchDir hands the folder down
    // through the environment. An empty speaker_file means out.raw in that folder.
    return {
        { "SDL_AUDIODRIVER", "disk" },
        { "SDL_DISKAUDIOFILEIN", (dir / "in.raw").string() },
        { "SDL_DISKAUDIOFILE", speaker_file.empty() ? (dir / "out.raw").string() : speaker_file },
    };
}

// Stereo frames of 16-bit samples: `frames` frames of (left, right).
std::vector<std::int16_t> stereo(std::size_t frames, std::int16_t left, std::int16_t right)
{
    // The result holds 2 * frames values in interleaved order: 9600 frames give 19200 samples,
    // which last 0.2 s at 48000 Hz.
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < frames; ++i) {
        out.push_back(left);
        out.push_back(right);
    }
    return out;
}

TEST(SdlBackend, AudioStartsWithTheFirstDeviceAskedForNotBefore)
{
    in_own_process({ { "SDL_AUDIODRIVER", "dummy" } }, [] {
        // The process-wide backend is made at start-up, for the call engine.
        audio::default_backend();
        // Neither this constructor nor the process-wide backend may initialise SDL audio, so the
        // flag has to read 0 here. Asking for a default device is the step that sets it.
        audio::SdlBackend backend;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_TRUE(backend.default_device(audio::Direction::Playback));
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    });
}

TEST(SdlBackend, DummyDriverOpensPacesAndClosesBothDirections)
{
    in_own_process({ { "SDL_AUDIODRIVER", "dummy" } }, [] {
        audio::SdlBackend backend;
        ASSERT_TRUE(backend.ready());
        // Atomics, because the callbacks write these on audio threads while the test thread polls
        // them.
        std::atomic<int> captured { 0 };
        std::atomic<int> played { 0 };
        std::atomic<std::size_t> block { 0 };
        auto streams = audio::open_streams(
            backend,
            [&](std::span<std::int16_t const> b) {
                // The size is stored before the count goes up, so once the test sees captured
                // above 5, block already holds a real size.
                block = b.size();
                ++captured;
            },
            [&](std::span<std::int16_t> b) {
                std::fill(b.begin(), b.end(), 0);
                ++played;
            });
        ASSERT_TRUE(streams) << streams.error();
        // The dummy driver reports no spec: one stereo 16-bit range, at 48000 Hz.
        EXPECT_EQ(json::to_json_text(streams->info()),
            R"({"input":{"channels":2,"device":"System audio capture device","format":"I16","rate":48000},)"
            R"("output":{"channels":2,"device":"System audio output device","format":"I16","rate":48000}})");
        EXPECT_TRUE(eventually([&] { return captured > 5 && played > 5; }));
        // 48000 Hz * 0.02 s = 960. The device is stereo, so a block passed on without downmixing
        // would hold 1920 samples.
        EXPECT_EQ(block.load(), 960U); // 20 ms of mono per callback
        // Assigning an empty AudioStreams destroys the open ones, which must stop both callbacks
        // before the assignment returns.
        streams = audio::OpenResult(audio::AudioStreams());
        // The counts are taken only after the close. The 100 ms that follow would fit about five
        // more callbacks per direction, so a stream still running would change the sum.
        int const after_close = captured + played;
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(captured + played, after_close);
    });
}

TEST(SdlBackend, ProcessWideBlipPlaysOneAtATimeOnTheDefaultBackend)
{
    in_own_process({ { "SDL_AUDIODRIVER", "dummy" } }, [] {
        // The refused start comes first, while nothing sounds. The Started result of the next call
        // then also shows that the refusal left no blip behind.
        EXPECT_EQ(call::play_message_blip(call::ActiveCall::Running), call::BlipStart::CallRunning);
        EXPECT_EQ(call::play_message_blip(call::ActiveCall::None), call::BlipStart::Started);
        EXPECT_EQ(call::play_message_blip(call::ActiveCall::None), call::BlipStart::AlreadyPlaying);
        // The first one ends after its 450 ms; then a new message sounds again.
        EXPECT_TRUE(eventually([] {
            // The poll itself tries to start a blip. It gets another answer while the first one
            // sounds, and the attempt that succeeds ends the wait.
            if (call::play_message_blip(call::ActiveCall::None) == call::BlipStart::Started)
                return true;
            std::this_thread::sleep_for(50ms);
            return false;
        }));
    });
}

TEST(SdlBackend, FloatStreamsGetFloatFrames)
{
    // Devices that report a float spec get float streams; the disk file shows
    // what the device was given.
    ScratchDir dir("float");
    {
        // The disk driver reads the file in the stream's own format.
        std::vector<float> const frames(9600, 0.5F);
        // The 9600 floats are 4800 stereo frames, or 0.1 s at 48000 Hz. The temporary stream
        // closes at the end of the statement, so the data is on disk before the child opens the
        // file.
        std::ofstream(dir / "in.raw", std::ios::binary)
            .write(reinterpret_cast<char const*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(float)));
    }
    in_own_process(disk(dir), [&dir] {
        audio::SdlBackend backend;
        auto speaker = backend.default_device(audio::Direction::Playback);
        auto microphone = backend.default_device(audio::Direction::Capture);
        ASSERT_TRUE(speaker && microphone);
        std::atomic<float> heard { 0.0F };
        {
            // Building and playing are separate steps, and a built stream stays paused until
            // play(). The enclosing scope destroys both streams before out.raw is read, so the
            // file is no longer growing then.
            auto output = backend.build_output_stream(*speaker, { 2, 48000 },
                audio::OutputF32([](std::span<float> frames) { std::fill(frames.begin(), frames.end(), 0.25F); }), {});
            auto input = backend.build_input_stream(*microphone, { 2, 48000 },
                audio::InputF32([&](std::span<float const> frames) { heard = frames.front(); }), {});
            ASSERT_TRUE(output && input);
            ASSERT_TRUE((*output)->play());
            ASSERT_TRUE((*input)->play());
            EXPECT_TRUE(eventually([&] { return heard.load() != 0.0F; }));
        }
        // 0.5 and 0.25 are exact in binary floating point, so plain equality works for samples
        // that pass through unconverted.
        EXPECT_EQ(heard.load(), 0.5F);
        std::ifstream file(dir / "out.raw", std::ios::binary);
        std::vector<float> written;
        float sample = 0.0F;
        // A trailing piece shorter than one float makes the read fail, so only whole samples are
        // collected.
        while (file.read(reinterpret_cast<char*>(&sample), sizeof sample))
            written.push_back(sample);
        ASSERT_FALSE(written.empty());
        // Silence while the stream was still paused, then our frames.
        EXPECT_EQ(written.back(), 0.25F);
        EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](float s) { return s == 0.0F || s == 0.25F; }));
    });
}

TEST(SdlBackend, NoDevicesMeansNoMicrophoneAndNoSpeaker)
{
    // ALSA with an empty configuration knows no device, whatever the machine has.
    ScratchDir dir("none");
    std::ofstream(dir / "asound.conf") << "\n";
    in_own_process({ { "SDL_AUDIODRIVER", "alsa" }, { "ALSA_CONFIG_PATH", (dir / "asound.conf").string() } }, [] {
        audio::SdlBackend backend;
        // The backend counts as ready once its driver works, even when that driver lists no
        // device. The missing devices show up only when streams are opened.
        ASSERT_TRUE(backend.ready());
        // Both devices are missing, but the error names the microphone because the capture side is
        // opened first.
        auto both = audio::open_streams(backend, [](std::span<std::int16_t const>) {}, [](std::span<std::int16_t>) {});
        ASSERT_FALSE(both);
        EXPECT_EQ(both.error(), "no microphone");
        // Passing nullopt for capture skips the microphone, which lets the speaker's own error
        // come through.
        auto speaker = audio::open_streams(backend, std::nullopt, [](std::span<std::int16_t>) {});
        ASSERT_FALSE(speaker);
        EXPECT_EQ(speaker.error(), "no speaker");
        // The capture starts after the two failed opens, so the exact comparison below covers the
        // ringer's warning alone.
        audio::testing::LogCapture log(logging::call);
        EXPECT_FALSE(call::start_ringer(backend, audio::RingKind::Incoming));
        EXPECT_EQ(log.text(), "warning call: no ringer: no speaker\n");
    });
}

TEST(SdlBackend, MicrophoneFileIsDownmixedAndItsEndGivesMicZero)
{
    ScratchDir dir("eof");
    // 0.2 s of (1000, 3000), then the file ends and the driver delivers silence.
    audio::testing::write_samples(dir / "in.raw", stereo(9600, 1000, 3000));
    in_own_process(disk(dir), [] {
        audio::SdlBackend backend;
        audio::CallAudio call = audio::make_call_audio();
        // The callbacks and the watch below work on the same call.shared: the callbacks update its
        // statistics and each tick reads them.
        auto callbacks = audio::make_callbacks(call.shared);
        auto opened = audio::open_streams(backend, callbacks.capture, callbacks.playback);
        ASSERT_TRUE(opened) << opened.error();
        std::optional<audio::AudioStreams> streams(std::move(*opened));

        // Blocks queue up in order, so the first one received comes from the start of the file,
        // where the sound is.
        auto first = call.capture_blocks.receive_for(2s);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->size(), 960U);
        EXPECT_EQ(first->front(), 2000); // the mean of the two channels

        audio::AudioWatch watch;
        audio::CandidateCounts remote;
        std::vector<std::string> events;
        audio::DiagSender diag = [&](std::string_view event, json::JsonValue) { events.emplace_back(event); };
        // Ticks 100 ms apart: each sees about five callbacks.
        std::uint32_t last_sound_tick = 0;
        std::uint32_t mic_zero_tick = 0;
        // The sound lasts about 0.2 s, so the report is due near tick 12. The remaining ticks of
        // the 2.5 s are there to catch a second report.
        for (int i = 0; i < 25; ++i) {
            std::this_thread::sleep_for(100ms);
            events.clear();
            watch.tick({ backend, call.shared, streams, remote, diag });
            // A zero count means this tick still saw a nonzero peak, so last_sound_tick ends up as
            // the last tick with sound in it.
            if (watch.zero_peak_ticks == 0)
                last_sound_tick = watch.ticks;
            for (auto const& event : events) {
                EXPECT_TRUE(event == "mic_zero" || event == "stats") << event;
                if (event == "mic_zero") {
                    EXPECT_EQ(mic_zero_tick, 0U) << "reported twice";
                    mic_zero_tick = watch.ticks;
                }
            }
        }
        // Without this check a microphone that was silent from the start would pass too:
        // last_sound_tick would stay 0 and a report at tick 10 would still match 0 + 10.
        EXPECT_GT(last_sound_tick, 0U);
        EXPECT_EQ(mic_zero_tick, last_sound_tick + 10);
    });
}

TEST(SdlBackend, LostDeviceReportsOnceAndStallsSoTheWatchdogReopens)
{
    // Writing to /dev/full fails, and SDL marks the speaker as gone; it keeps
    // calling back with silence, which must not count as playing.
    ScratchDir dir("lost");
    // Five seconds of nonzero samples keep the microphone sounding, so that the speaker is the
    // only side with trouble to report.
    audio::testing::write_samples(dir / "in.raw", stereo(48000 * 5, 500, 500));
    in_own_process(disk(dir, "/dev/full"), [] {
        audio::SdlBackend backend;
        audio::testing::LogCapture log(logging::call_audio);
        audio::CallAudio call = audio::make_call_audio();
        auto callbacks = audio::make_callbacks(call.shared);
        auto opened = audio::open_streams(backend, callbacks.capture, callbacks.playback);
        ASSERT_TRUE(opened) << opened.error();
        std::optional<audio::AudioStreams> streams(std::move(*opened));

        // The log line is the signal that the loss was noticed. The counter may be read as final
        // only after it appears.
        EXPECT_TRUE(eventually([&] { return log.text().find("call: output stream") != std::string::npos; }));
        auto const stalled_at = call.shared->audio_stats->speaker_callbacks.load();
        // 150 ms would fit about seven callbacks of 20 ms, enough to show a counter that still
        // moves.
        std::this_thread::sleep_for(150ms);
        EXPECT_EQ(call.shared->audio_stats->speaker_callbacks.load(), stalled_at);
        // The whole log is compared, so a second warning from a later callback would fail here.
        EXPECT_EQ(log.text(),
            "warning call: output stream: The requested device is no longer available. For example, it has been "
            "unplugged.\n");

        audio::AudioWatch watch;
        audio::CandidateCounts remote;
        std::vector<std::string> events;
        audio::DiagSender diag = [&](std::string_view event, json::JsonValue data) {
            events.push_back(std::string(event) + " " + json::to_json_text(data));
        };
        // The first tick sees the callbacks made before the loss; three still ones follow.
        for (int i = 0; i < 4; ++i) {
            // This is checked before each tick, so nothing may be reported by the first three.
            // Only the fourth tick, the third without new callbacks, may reopen.
            EXPECT_TRUE(events.empty()) << i;
            std::this_thread::sleep_for(50ms);
            watch.tick({ backend, call.shared, streams, remote, diag });
        }
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0], R"(audio_reopen {"attempt":1,"fallback":true,"reason":"speaker_stalled"})");
        ASSERT_EQ(events.size(), 2U);
        // rfind with position 0 is a prefix test. The trailing space ends the event name, and the
        // data after it is left unchecked.
        EXPECT_EQ(events[1].rfind("audio_open ", 0), 0U) << events[1];
    });
}

TEST(SdlBackend, RingerAndBlipReachTheSpeakerFile)
{
    ScratchDir dir("tones");
    audio::testing::write_samples(dir / "in.raw", {});
    in_own_process(disk(dir), [&dir] {
        audio::SdlBackend backend;
        {
            auto ringer = call::start_ringer(backend, audio::RingKind::Incoming);
            ASSERT_TRUE(ringer);
            // 1.2 s is long enough to contain beeps of both pitches, and leaving the scope then
            // stops the ringer before its file is read.
            std::this_thread::sleep_for(1200ms);
        }
        auto ring = audio::testing::channel(audio::testing::read_samples(dir / "out.raw"), 2, 0);
        ASSERT_GT(ring.size(), 48000U);
        double const low = audio::testing::tone_power(ring, 659);
        double const high = audio::testing::tone_power(ring, 784);
        double const other = audio::testing::tone_power(ring, 425);
        // Even a single 0.16 s beep at 0.25 of full scale within 1.2 s gives about (0.125 *
        // 0.133)^2 = 2.8e-4, which is above this floor.
        EXPECT_GT(low, 1e-4);
        EXPECT_GT(high, 1e-4);
        // 425 Hz is not part of the incoming ring. Comparing against it shows that the power sits
        // at the ring's pitches and is not spread as noise.
        EXPECT_GT(low, 100 * other);
        EXPECT_GT(high, 100 * other);

        // The disk driver opens the file named at each open.
        ::setenv("SDL_DISKAUDIOFILE", (dir / "blip.raw").c_str(), 1);
        call::MessageBlip blip(backend);
        ASSERT_EQ(blip.play(call::ActiveCall::None), call::BlipStart::Started);
        EXPECT_TRUE(eventually([&] { return !blip.playing(); }));
        // This reads the right channel where the ring check read the left, so between them both
        // speaker channels are covered.
        auto sound = audio::testing::channel(audio::testing::read_samples(dir / "blip.raw"), 2, 1);
        ASSERT_GT(sound.size(), 14400U);
        EXPECT_GT(audio::testing::tone_power(sound, 880), 1e-4);
        EXPECT_GT(audio::testing::tone_power(sound, 880), 100 * audio::testing::tone_power(sound, 659));
        // About 0.3 s sounds: count the samples away from zero.
        auto loud = std::count_if(sound.begin(), sound.end(), [](std::int16_t s) { return std::abs(s) > 50; });
        // The burst is 14400 samples long. Those near zero crossings or in the faded tail stay
        // within 50 of zero, so the count falls short of 14400 but must still pass 9000.
        EXPECT_GT(loud, 9000);
        EXPECT_LT(loud, 14400);
    });
}

}

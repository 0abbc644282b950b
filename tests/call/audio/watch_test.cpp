/*
 * Drives the audio watchdog tick by tick over the fake backend and compares, as exact text, the
 * diagnostics it sends about silence, stalled devices, reopening and periodic stats. A test first
 * pushes callbacks through the backend, which move the counters in the call's shared state, then
 * calls tick(), where the watchdog compares those counters with what it saw before. No real time
 * passes: one tick stands for one second, so the numbers in the tests are tick counts. Some tests
 * write the counters or the tick number directly to reach a report without running the ticks
 * before it.
 */
#include "call/audio/errors.h"
#include "call/audio/fake_backend.h"
#include "call/audio/watch.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using audio::Direction;

// A call's audio over the fake backend, a watchdog, and the diagnostics it sent.
struct WatchFixture : ::testing::Test {
    audio::FakeAudioBackend backend;
    audio::CallAudio call = audio::make_call_audio();
    std::optional<audio::AudioStreams> streams;
    audio::CandidateCounts remote;
    std::vector<std::string> sent; // "event data"
    // Event and JSON are joined with one space, and events_of() relies on that space to cut the
    // event name off again.
    audio::DiagSender diag = [this](std::string_view event, json::JsonValue data) {
        sent.push_back(std::string(event) + " " + json::to_json_text(data));
    };
    audio::AudioWatch watch;

    void SetUp() override
    {
        // The callbacks work on call.shared, so what a test pushes through the backend shows up in
        // stats().
        auto callbacks = audio::make_callbacks(call.shared);
        auto opened = audio::open_streams(backend, callbacks.capture, callbacks.playback);
        // A fatal failure here also skips the test body, so no test runs without open streams.
        ASSERT_TRUE(opened);
        streams.emplace(std::move(*opened));
    }

    // A reference into the shared state, so tests can write counters as well as read them.
    audio::AudioStats& stats() { return *call.shared->audio_stats; }

    // One second of both devices calling back, with the given capture sample.
    void second_of_audio(std::int16_t sample)
    {
        // The microphone is mono at 48000 Hz, so 480 samples are 10 ms and 100 rounds make one
        // second. The speaker has two channels, so the same 10 ms takes 960 values.
        std::vector<std::int16_t> block(480, sample);
        for (int i = 0; i < 100; ++i) {
            backend.capture(std::span<std::int16_t const>(block));
            backend.pull_f32(960);
        }
    }
    // Moves the playback side forward while capture stands still, which is how a stalled
    // microphone looks to the watchdog.
    void speaker_only()
    {
        for (int i = 0; i < 100; ++i)
            backend.pull_f32(960);
    }

    std::vector<std::string> tick()
    {
        // Cleared first, so the result holds this tick's lines alone; they also stay in sent for a
        // closer look afterwards.
        sent.clear();
        // The watchdog gets the fixture's own streams, so a reopen replaces or empties them for
        // the test too.
        watch.tick({ backend, call.shared, streams, remote, diag });
        return sent;
    }
    std::vector<std::string> events_of(std::vector<std::string> const& lines)
    {
        std::vector<std::string> out;
        for (auto const& line : lines)
            out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
};

using Events = std::vector<std::string>;

TEST_F(WatchFixture, SilentMicrophoneIsReportedOnceAtTheTenthTick)
{
    // The periodic "stats" is left out here; its own tests cover it.
    auto silence_reports = [this] {
        Events out;
        for (auto const& event : events_of(tick())) {
            if (event != "stats")
                out.push_back(event);
        }
        return out;
    };
    for (int t = 1; t <= 9; ++t) {
        // Nine silent seconds stay one below the limit, so nothing may be reported yet.
        second_of_audio(0);
        EXPECT_EQ(silence_reports(), Events {}) << t;
    }
    second_of_audio(0);
    EXPECT_EQ(silence_reports(), Events { "mic_zero" });
    // sent still holds the whole tenth tick, with the stats line that was filtered out above.
    // Index 0 shows that mic_zero goes out ahead of it.
    EXPECT_EQ(sent[0], R"(mic_zero {"seconds":10})");
    // Going past tick 20 shows that the report does not come back after another ten silent ticks.
    for (int t = 11; t <= 25; ++t) {
        second_of_audio(0);
        EXPECT_EQ(silence_reports(), Events {}) << t;
    }
    // A sound starts the count again: the next report is ten silent ticks later.
    second_of_audio(5);
    // This tick must run before more silence is fed, or the sound would share a tick with the
    // first silent second and the count below would be off by one.
    silence_reports();
    for (int t = 1; t <= 9; ++t) {
        second_of_audio(0);
        EXPECT_EQ(silence_reports(), Events {}) << t;
    }
    second_of_audio(0);
    EXPECT_EQ(silence_reports(), Events { "mic_zero" });
}

TEST_F(WatchFixture, MutedMicrophoneThatHearsSoundIsNoSilentOne)
{
    // The device still delivers samples of 300 while muted. Twelve ticks pass the limit of ten, so
    // judging silence by the muted output instead of by what the microphone hears would show up
    // here.
    call.shared->muted = true;
    for (int t = 1; t <= 12; ++t) {
        second_of_audio(300);
        // rfind with position 0 matches at the start alone, so a result of 0 means the line begins
        // with mic_zero.
        for (auto const& line : tick())
            EXPECT_NE(line.rfind("mic_zero", 0), 0U);
    }
}

TEST_F(WatchFixture, TickWithoutCaptureCallbacksRestartsTheSilenceCount)
{
    for (int t = 1; t <= 9; ++t) {
        second_of_audio(0);
        tick();
    }
    // This would be the tenth silent tick, but no capture callback came, so it says nothing about
    // silence. The regular stats line is all that tick 10 sends.
    speaker_only();
    EXPECT_EQ(events_of(tick()), Events { "stats" });
    second_of_audio(0);
    EXPECT_EQ(tick(), Events {}); // counting from 1 again, not at 10
}

TEST_F(WatchFixture, MicrophoneThatNeverCallsBackIsReopenedAtTheThirdTick)
{
    // Playback keeps running, so the microphone alone is stalled. Two such ticks pass without a
    // word and the third one acts.
    speaker_only();
    EXPECT_EQ(tick(), Events {});
    speaker_only();
    EXPECT_EQ(tick(), Events {});
    speaker_only();
    auto third = tick();
    ASSERT_EQ(third.size(), 2U);
    EXPECT_EQ(third[0], R"(audio_reopen {"attempt":1,"fallback":true,"reason":"mic_stalled"})");
    EXPECT_EQ(third[1],
        R"(audio_open {"input":{"channels":1,"device":"Fake microphone","format":"I16","rate":48000},)"
        R"("output":{"channels":2,"device":"Fake speaker","format":"F32","rate":48000}})");
    // One build comes from SetUp and one from the reopen. The speaker was not stalled but is
    // rebuilt as well, because the streams are opened as a pair.
    EXPECT_EQ(backend.builds(Direction::Capture), 2U);
    EXPECT_EQ(backend.builds(Direction::Playback), 2U);
    ASSERT_TRUE(streams);
    // The reopened streams feed the same call.
    second_of_audio(9);
    EXPECT_EQ(stats().peak, 9U);
}

TEST_F(WatchFixture, BothStalledGiveOneReopenForTheMicrophone)
{
    // No callbacks arrive at all, so both directions reach the limit of three in the same tick.
    // The microphone is named as the reason and the speaker gets no reopen of its own.
    tick();
    tick();
    auto third = tick();
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third[0], R"(audio_reopen {"attempt":1,"fallback":true,"reason":"mic_stalled"})");
    EXPECT_EQ(events_of(third), (Events { "audio_reopen", "audio_open" }));
}

TEST_F(WatchFixture, SpeakerStallIsReopenedToo)
{
    std::vector<std::int16_t> block(480, 1);
    for (int t = 1; t <= 3; ++t) {
        // One callback per tick is enough to count as alive, so the microphone does not stall and
        // the reason has to be the speaker.
        backend.capture(std::span<std::int16_t const>(block));
        auto lines = tick();
        if (t == 3) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0], R"(audio_reopen {"attempt":1,"fallback":true,"reason":"speaker_stalled"})");
        }
    }
}

TEST_F(WatchFixture, ThreeFailedReopensThenOneGiveUpThenQuiet)
{
    // SetUp has already opened the streams, so removing the microphone now makes the later reopens
    // fail, not the first open.
    backend.set_device(Direction::Capture, std::nullopt);
    Events all;
    std::vector<std::string> lines;
    // Eighteen ticks leave room for two more stall periods after the give-up at 12, which shows
    // that neither a reopen nor a second give-up follows.
    for (int t = 1; t <= 18; ++t) {
        for (auto const& line : tick()) {
            all.push_back(std::to_string(t) + " " + line.substr(0, line.find(' ')));
            lines.push_back(line);
        }
    }
    // The stall count starts over after an attempt, so attempts fall on ticks 3, 6 and 9, and the
    // limit is noticed at 12. Stats keep their own rhythm at tick 10.
    EXPECT_EQ(all, (Events { "3 audio_reopen", "3 audio_error", "6 audio_reopen", "6 audio_error", "9 audio_reopen",
                       "9 audio_error", "10 stats", "12 audio_gave_up" }));
    EXPECT_EQ(lines[1], R"(audio_error {"error":"no microphone","fallback":true})");
    // fallback alternates with the attempt number: true for 1, false for 2, true for 3.
    EXPECT_EQ(lines[2], R"(audio_reopen {"attempt":2,"fallback":false,"reason":"mic_stalled"})");
    EXPECT_EQ(lines[3], R"(audio_error {"error":"no microphone","fallback":false})");
    EXPECT_EQ(lines[4], R"(audio_reopen {"attempt":3,"fallback":true,"reason":"mic_stalled"})");
    // Index 6 is the stats line of tick 10, so the give-up is the eighth line.
    EXPECT_EQ(lines[7], R"(audio_gave_up {"reason":"mic_stalled"})");
    EXPECT_FALSE(streams);
    // Giving up raises the counter once more, to 4, while the report below shows 3, the reopens
    // that were really tried.
    EXPECT_EQ(watch.reopen_attempts, 4U);
    auto report = watch.stats_json(*call.shared, remote, audio::StatsReport::Final);
    EXPECT_EQ(json::to_json_text(*report.find("reopens")), "3");
}

TEST_F(WatchFixture, SuccessfulReopensStillCountTowardsTheLimit)
{
    Events all;
    // The reopens work but nothing calls back afterwards, so the new streams stall again after
    // three ticks. A successful open does not reset the attempts; otherwise the give-up at 12
    // would not come.
    for (int t = 1; t <= 12; ++t) {
        for (auto const& line : tick())
            all.push_back(std::to_string(t) + " " + line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(all, (Events { "3 audio_reopen", "3 audio_open", "6 audio_reopen", "6 audio_open", "9 audio_reopen",
                       "9 audio_open", "10 stats", "12 audio_gave_up" }));
    EXPECT_TRUE(streams); // the call keeps what it has
}

TEST_F(WatchFixture, StatsEveryTenthTickTotalsFirstThenChanges)
{
    remote = { { "host", 2 }, { "relay", 1 } };
    auto& s = stats();
    s.mic_samples = 48000;
    s.sent = 50;
    s.received = 48;
    // Times are cut to whole milliseconds at 48 samples each: 4799 / 48 = 99.98 gives 99, and the
    // queue of 1000 samples gives 20.
    s.underrun_samples = 4799;
    s.decode_errors = 1;
    s.speaker_callbacks = 100;
    s.send_errors = 2;
    s.peak = 16384;
    call.shared->playback_queue.assign(1000, 0);
    // The next tick becomes the tenth, which sends the stats.
    watch.ticks = 9;
    auto tenth = tick();
    ASSERT_EQ(tenth.size(), 1U);
    EXPECT_EQ(tenth[0],
        R"(stats {"decode_errors":1,"final":false,"mic_peak_db":-6.0,"mic_samples":48000,"muted":false,"queue_ms":20,)"
        R"("received":48,"remote_candidates":{"host":2,"relay":1},"reopens":0,"seconds":10,"send_errors":2,"sent":50,)"
        R"("speaker_callbacks":100,"underrun_ms":99})");

    s.sent = 80;
    s.send_errors = 3;
    // The difference is taken in samples and then converted: 4799 more samples give 99 ms.
    // Subtracting converted totals would give 199 - 99 = 100.
    s.underrun_samples = 4799 + 4799;
    s.speaker_callbacks = 107;
    // 95 / 48 = 1.98, reported as 1. The queue is a current level, so it is not compared with the
    // tenth tick.
    call.shared->playback_queue.assign(95, 0);
    call.shared->muted = true;
    watch.ticks = 19;
    // The peak was not set again, so -96.0 also shows that the tenth tick used it up.
    auto twentieth = tick();
    ASSERT_EQ(twentieth.size(), 1U);
    // Deltas since the tenth tick, except send_errors, which stays the total.
    EXPECT_EQ(twentieth[0],
        R"(stats {"decode_errors":0,"final":false,"mic_peak_db":-96.0,"mic_samples":0,"muted":true,"queue_ms":1,)"
        R"("received":0,"remote_candidates":{"host":2,"relay":1},"reopens":0,"seconds":20,"send_errors":3,"sent":30,)"
        R"("speaker_callbacks":7,"underrun_ms":99})");
}

TEST_F(WatchFixture, FirstStatsReportsEverythingSinceTheStart)
{
    auto& s = stats();
    s.mic_samples = 480;
    s.sent = 5;
    s.received = 4;
    s.underrun_samples = 4799;
    s.decode_errors = 1;
    s.speaker_callbacks = 3;
    s.send_errors = 2;
    // No tick runs in this test to carry the peak over from the shared stats, so it is put into
    // the watchdog directly.
    watch.max_peak = 16384;
    watch.ticks = 10;
    call.shared->playback_queue.assign(960, 0);
    EXPECT_EQ(json::to_json_text(watch.stats_json(*call.shared, remote, audio::StatsReport::Final)),
        R"({"decode_errors":1,"final":true,"mic_peak_db":-6.0,"mic_samples":480,"muted":false,"queue_ms":20,)"
        R"("received":4,"remote_candidates":{},"reopens":0,"seconds":10,"send_errors":2,"sent":5,)"
        R"("speaker_callbacks":3,"underrun_ms":99})");
    // The report took the peak and moved the snapshot.
    EXPECT_EQ(watch.max_peak, 0U);
    // With no change in between, the differences drop to 0, while seconds, queue_ms and
    // send_errors repeat because they are not differences.
    EXPECT_EQ(json::to_json_text(watch.stats_json(*call.shared, remote, audio::StatsReport::Final)),
        R"({"decode_errors":0,"final":true,"mic_peak_db":-96.0,"mic_samples":0,"muted":false,"queue_ms":20,)"
        R"("received":0,"remote_candidates":{},"reopens":0,"seconds":10,"send_errors":2,"sent":0,)"
        R"("speaker_callbacks":0,"underrun_ms":0})");
}

TEST(PeakDb, LevelsToOneDecimal)
{
    struct Case {
        std::uint32_t peak;
        double db;
    };
    // The level is 20 * log10(peak / 32768), rounded to one decimal: 16384 gives -6.02 and so
    // -6.0, and 1 gives -90.3. Zero has no logarithm and gets the floor of -96.0. 32767 rounds to
    // negative zero, which compares equal to 0.0.
    for (Case c : { Case { 0, -96.0 }, Case { 32768, 0.0 }, Case { 16384, -6.0 }, Case { 1, -90.3 }, Case { 3277, -20.0 },
             Case { 32767, -0.0 } }) {
        EXPECT_DOUBLE_EQ(audio::peak_db(c.peak), c.db) << c.peak;
    }
}

}

#pragma once

// A contender timed against a reference in the same run: every iteration
// runs both, in alternating order, each timed on its own, so that both see
// the same machine (a shared machine's load changes from second to second,
// and times measured a minute apart do not compare). Work shorter than
// about 20 us runs several times within one reading of the clock; the
// counter "repetitions" says how often. The benchmark's time is the
// contender's for one iteration; the counters add the reference's time
// per iteration in nanoseconds and the ratio of the two totals (below 1:
// the contender is faster). Register with ->UseManualTime().

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace bench {

inline constexpr std::chrono::microseconds minimum_timed { 20 };

// `contender` and `reference` each run one repetition and return what it
// made; when a section is one repetition, it is dropped after the clock
// stopped. Returns the repetitions of one iteration, for the caller's
// items and bytes.
template<typename Contender, typename Reference>
int run_interleaved(benchmark::State& state, std::string const& reference_name, Contender contender, Reference reference)
{
    using clock = std::chrono::steady_clock;
    auto timed = [](auto& work) {
        auto start = clock::now();
        auto made = work();
        auto elapsed = clock::now() - start;
        benchmark::DoNotOptimize(made);
        return elapsed;
    };
    // Work shorter than a few microseconds is repeated within one reading
    // of the clock, so that reading it costs little beside the work.
    int repeat = 1;
    auto once = timed(contender);
    if (once < minimum_timed / 2)
        repeat = static_cast<int>(std::min<long long>(10000, minimum_timed / std::max(once, clock::duration(1))));
    auto timed_repeat = [&](auto& work) -> clock::duration {
        if (repeat == 1)
            return timed(work);
        auto start = clock::now();
        for (int i = 0; i < repeat; ++i) {
            auto made = work();
            benchmark::DoNotOptimize(made);
        }
        return clock::now() - start;
    };
    clock::duration contender_total {};
    clock::duration reference_total {};
    bool contender_first = true;
    for (auto _ : state) {
        clock::duration mine {};
        clock::duration theirs {};
        if (contender_first) {
            mine = timed_repeat(contender);
            theirs = timed_repeat(reference);
        } else {
            theirs = timed_repeat(reference);
            mine = timed_repeat(contender);
        }
        contender_first = !contender_first;
        contender_total += mine;
        reference_total += theirs;
        state.SetIterationTime(std::chrono::duration<double>(mine).count());
    }
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    if (reference_total.count() > 0)
        state.counters["ratio_to_" + reference_name] = seconds(contender_total) / seconds(reference_total);
    state.counters[reference_name + "_ns"] = benchmark::Counter(seconds(reference_total) * 1e9, benchmark::Counter::kAvgIterations);
    state.counters["repetitions"] = repeat;
    return repeat;
}

}

#pragma once

// A benchmark main that prints, after the usual table, the ratios between
// pairs of runs of the same program (our code against a baseline, a large
// input against a small one), so that a run shows the comparison at once.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
    // Full run names as the table prints them, e.g. "core_cold/5000".
    std::string numerator;
    // Empty when the numerator's counter is a ratio already (one measured
    // side by side, see interleaved.h).
    std::string denominator;
    std::string label;
    // A counter of the numerator's run to take instead of its time per
    // iteration.
    std::string counter {};
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Counters as name=value, as the default reporter prints them (scripts
    // and tests read them so); colour only on a terminal.
    RatioReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None)
    {
    }

    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto const& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            m_seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
            for (auto const& [name, counter] : run.counters)
                m_counters[run.benchmark_name() + "#" + name] = counter.value;
        }
    }

    void print(std::vector<Ratio> const& ratios) const
    {
        std::printf("-- ratios\n");
        for (auto const& r : ratios) {
            auto a = value_of(r.numerator, r.counter);
            if (r.denominator.empty()) {
                if (a)
                    std::printf("%-64s %7.2f   (%s)\n", r.label.c_str(), *a, r.numerator.c_str());
                continue;
            }
            auto b = value_of(r.denominator, {});
            if (!a || !b || *b <= 0)
                continue;
            std::printf("%-64s %7.2f   (%s / %s)\n", r.label.c_str(), *a / *b, r.numerator.c_str(), r.denominator.c_str());
        }
    }

private:
    std::optional<double> value_of(std::string const& run, std::string const& counter) const
    {
        if (counter.empty()) {
            auto it = m_seconds.find(run);
            return it == m_seconds.end() ? std::nullopt : std::optional(it->second);
        }
        auto it = m_counters.find(run + "#" + counter);
        return it == m_counters.end() ? std::nullopt : std::optional(it->second);
    }

    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_counters;
};

inline int run_with_ratios(int argc, char** argv, std::vector<Ratio> const& ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print(ratios);
    benchmark::Shutdown();
    return 0;
}

}

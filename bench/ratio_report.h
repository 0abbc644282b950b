#pragma once

// A benchmark main that prints, after the usual table, the ratios between
// pairs of runs of the same program (our code against a baseline, a large
// input against a small one), so that a run shows the comparison at once.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
    // Full run names as the table prints them, e.g. "core_cold/5000".
    std::string numerator;
    std::string denominator;
    std::string label;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto const& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }

    void print(std::vector<Ratio> const& ratios) const
    {
        for (auto const& r : ratios) {
            auto a = m_seconds.find(r.numerator);
            auto b = m_seconds.find(r.denominator);
            if (a == m_seconds.end() || b == m_seconds.end() || b->second <= 0)
                continue;
            std::printf("%-44s %7.2fx  (%s / %s)\n", r.label.c_str(), a->second / b->second, r.numerator.c_str(), r.denominator.c_str());
        }
    }

private:
    std::map<std::string, double> m_seconds;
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

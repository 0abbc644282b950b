#pragma once

// Message-like texts for the UI benchmarks: 5,000 blocks of 6 to 65 words
// from a small vocabulary, the same in every run.

#include <random>
#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> const& blocks()
{
    static std::vector<std::string> const texts = [] {
        static char const* words[] = { "hello", "the", "meeting", "moved", "to", "Thursday", "afternoon", "please", "bring",
            "slides", "and", "coffee", "we", "will", "review", "numbers", "quarterly", "okay", "thanks", "see", "you", "there" };
        std::mt19937 rng(7);
        std::vector<std::string> out;
        for (int i = 0; i < 5000; ++i) {
            std::string s;
            int n = 6 + static_cast<int>(rng() % 60);
            for (int w = 0; w < n; ++w) {
                if (w)
                    s += ' ';
                s += words[rng() % std::size(words)];
            }
            s += " #" + std::to_string(i);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return texts;
}

}

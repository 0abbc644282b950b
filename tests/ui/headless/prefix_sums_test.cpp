#include "ui/core/prefix_sums.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using ui::PrefixSums;

TEST(PrefixSums, AgreesWithPlainSumsThroughAppendsAndChanges)
{
    // Built by assign and by push_back (across powers of two), then values
    // changed, zero heights included: every prefix and every lookup agrees
    // with a plain running sum.
    std::mt19937 rng(3);
    std::vector<float> plain;
    PrefixSums built, appended;
    for (int i = 0; i < 1000; ++i) {
        float v = (rng() % 5 == 0) ? 0.0f : float(rng() % 200) / 4;
        plain.push_back(v);
        appended.push_back(v);
    }
    built.assign(plain);
    for (int i = 0; i < 200; ++i) {
        size_t at = rng() % plain.size();
        float v = float(rng() % 300) / 8;
        plain[at] = v;
        built.set(at, v);
        appended.set(at, v);
    }
    double sum = 0;
    for (size_t i = 0; i <= plain.size(); ++i) {
        ASSERT_DOUBLE_EQ(built.prefix(i), sum) << i;
        ASSERT_DOUBLE_EQ(appended.prefix(i), sum) << i;
        if (i < plain.size()) {
            if (plain[i] > 0) {
                // Any offset inside a row finds that row.
                EXPECT_EQ(built.find(sum), i);
                EXPECT_EQ(built.find(sum + plain[i] / 2), i);
            }
            sum += plain[i];
        }
    }
    EXPECT_EQ(built.find(-50), 0u);
    EXPECT_EQ(built.find(sum + 50), plain.size() - 1);
    EXPECT_EQ(PrefixSums().find(10), 0u);
}

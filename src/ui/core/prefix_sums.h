#pragma once

// Running sums over a sequence of row heights (a Fenwick tree): the offset
// of any row, the row at any offset and a change of one height each take
// O(log n), so a list of 100,000 rows costs no more per frame than a list
// of 100. Sums are doubles: float sums of that many rows lose whole pixels.

#include <cstddef>
#include <span>
#include <vector>

namespace ui {

class PrefixSums {
public:
    // Replaces the sequence (O(n)).
    void assign(std::span<float const> values);
    void push_back(float value);
    size_t size() const { return m_values.size(); }
    float value(size_t i) const { return m_values[i]; }
    void set(size_t i, float value);
    // The sum of the first `count` values.
    double prefix(size_t count) const;
    double total() const { return prefix(m_values.size()); }
    // The index of the value whose span [prefix(i), prefix(i + 1)) holds
    // `offset`: 0 for offsets at or before the start, size() - 1 past the
    // end (0 when empty).
    size_t find(double offset) const;

private:
    std::vector<float> m_values;
    // 1-based: m_tree[i] sums the values (i - lowbit(i), i].
    std::vector<double> m_tree { 0.0 };
};

}

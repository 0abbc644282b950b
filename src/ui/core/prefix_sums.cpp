#include "ui/core/prefix_sums.h"

namespace ui {

namespace {

size_t lowbit(size_t i) { return i & (~i + 1); }

}

void PrefixSums::assign(std::span<float const> values)
{
    m_values.assign(values.begin(), values.end());
    m_tree.assign(m_values.size() + 1, 0.0);
    // Linear build: each node passes its sum on to its parent.
    for (size_t i = 1; i <= m_values.size(); ++i) {
        m_tree[i] += m_values[i - 1];
        size_t parent = i + lowbit(i);
        if (parent <= m_values.size())
            m_tree[parent] += m_tree[i];
    }
}

void PrefixSums::push_back(float value)
{
    size_t i = m_values.size() + 1;
    // The new node covers (i - lowbit(i), i]: its own value and the nodes
    // below it that end inside that range.
    double sum = value;
    for (size_t step = 1; step < lowbit(i); step <<= 1)
        sum += m_tree[i - step];
    m_values.push_back(value);
    m_tree.push_back(sum);
}

void PrefixSums::set(size_t index, float value)
{
    double delta = double(value) - double(m_values[index]);
    m_values[index] = value;
    if (delta == 0)
        return;
    for (size_t i = index + 1; i < m_tree.size(); i += lowbit(i))
        m_tree[i] += delta;
}

double PrefixSums::prefix(size_t count) const
{
    double sum = 0;
    for (size_t i = count; i > 0; i -= lowbit(i))
        sum += m_tree[i];
    return sum;
}

size_t PrefixSums::find(double offset) const
{
    size_t n = m_values.size();
    if (n == 0)
        return 0;
    // Descends the tree: the largest count whose prefix is <= offset.
    size_t pos = 0;
    size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    double remaining = offset;
    for (; step > 0; step >>= 1) {
        size_t next = pos + step;
        if (next <= n && m_tree[next] <= remaining) {
            pos = next;
            remaining -= m_tree[next];
        }
    }
    return pos < n ? pos : n - 1;
}

}

/*
 * Keeps parallel arrays of keys, versions, stamps and heights in row order, plus a map from key to
 * the last known measurement. Syncing compares the end keys to pick the cheapest update, and
 * recording a measured height writes to both the arrays and the map. Heights go stale by raising
 * m_stamp, not by being erased, so old values still serve as estimates. Positions in the map are
 * relative to m_origin, which lets rows arrive in front without rewriting the entries of the
 * others.
 */
#include "ui/core/row_heights.h"

#include <algorithm>

namespace ui {

void RowHeights::sync(size_t count, RowIds row_id, uint64_t revision, float estimate)
{
    size_t old = m_keys.size();
    bool same_ends = old > 0 && count >= old;
    if (!m_synced || revision != m_revision || count < old || (old == 0 && count > 0)) {
        rebuild(count, row_id, estimate);
    } else if (count == old) {
        // Only the two end keys are compared, so a change in the middle at an equal count is
        // noticed only through a new revision.
        if (count > 0 && (row_id(0).key != m_keys.front() || row_id(count - 1).key != m_keys.back()))
            rebuild(count, row_id, estimate);
    } else if (same_ends && row_id(0).key == m_keys.front() && row_id(old - 1).key == m_keys.back()) {
        // Growing from 5 rows to 7 is an append when rows 0 and 4 still have the old end keys, and
        // a prepend when rows 2 and 6 have them.
        append(count - old, row_id, estimate);
    } else if (same_ends && row_id(count - old).key == m_keys.front() && row_id(count - 1).key == m_keys.back()) {
        prepend(count - old, row_id, estimate);
    } else {
        rebuild(count, row_id, estimate);
    }
    m_synced = true;
    m_revision = revision;
}

void RowHeights::set_width(float width)
{
    if (width == m_width)
        return;
    m_width = width;
    ++m_stamp;
}

void RowHeights::forget()
{
    ++m_stamp;
}

RowHeights::Known const* RowHeights::known(Id key) const
{
    auto it = m_known.find(key);
    return it == m_known.end() ? nullptr : &it->second;
}

RowHeights::Known RowHeights::known_or_estimate(Id key, float estimate) const
{
    if (auto const* k = known(key))
        return *k;
    // Stamp 0 never equals m_stamp, which starts at 1, so the row counts as not measured.
    return { estimate, 0, 0, 0 };
}

void RowHeights::rebuild(size_t count, RowIds row_id, float estimate)
{
    std::unordered_map<Id, Known, IdHash> kept;
    kept.reserve(count);
    m_keys.resize(count);
    m_versions.resize(count);
    m_stamps.resize(count);
    std::vector<float> heights(count, estimate);
    for (size_t i = 0; i < count; ++i) {
        Id key = row_id(i).key;
        m_keys[i] = key;
        Known entry = known_or_estimate(key, estimate);
        entry.pos = static_cast<int64_t>(i);
        m_versions[i] = entry.version;
        m_stamps[i] = entry.stamp;
        heights[i] = entry.height;
        kept.insert_or_assign(key, entry);
    }
    // Only keys of the present rows were copied over, so measurements of removed rows are dropped
    // here.
    m_known = std::move(kept);
    m_origin = 0;
    m_heights.assign(heights);
}

void RowHeights::append(size_t added, RowIds row_id, float estimate)
{
    size_t old = m_keys.size();
    for (size_t i = old; i < old + added; ++i) {
        Id key = row_id(i).key;
        Known entry = known_or_estimate(key, estimate);
        entry.pos = static_cast<int64_t>(i) + m_origin;
        m_keys.push_back(key);
        m_versions.push_back(entry.version);
        m_stamps.push_back(entry.stamp);
        m_heights.push_back(entry.height);
        m_known.insert_or_assign(key, entry);
    }
}

void RowHeights::prepend(size_t added, RowIds row_id, float estimate)
{
    // Adding 3 rows to a fresh store moves the origin to -3: the new rows get positions -3 to -1,
    // and the old first row keeps 0 and is now found at index 0 - (-3) = 3.
    m_origin -= static_cast<int64_t>(added);
    std::vector<Id> keys(added);
    std::vector<uint64_t> versions(added);
    std::vector<uint32_t> stamps(added);
    std::vector<float> heights;
    heights.reserve(added + m_keys.size());
    for (size_t i = 0; i < added; ++i) {
        Id key = row_id(i).key;
        Known entry = known_or_estimate(key, estimate);
        entry.pos = static_cast<int64_t>(i) + m_origin;
        keys[i] = key;
        versions[i] = entry.version;
        stamps[i] = entry.stamp;
        heights.push_back(entry.height);
        m_known.insert_or_assign(key, entry);
    }
    // The prefix-sum tree cannot grow at the front, so it is built again from the new heights
    // followed by the old ones.
    for (size_t i = 0; i < m_keys.size(); ++i)
        heights.push_back(m_heights.value(i));
    m_keys.insert(m_keys.begin(), keys.begin(), keys.end());
    m_versions.insert(m_versions.begin(), versions.begin(), versions.end());
    m_stamps.insert(m_stamps.begin(), stamps.begin(), stamps.end());
    m_heights.assign(heights);
}

void RowHeights::record(size_t i, uint64_t version, float height)
{
    m_versions[i] = version;
    m_stamps[i] = m_stamp;
    m_heights.set(i, height);
    auto& entry = m_known[m_keys[i]];
    entry.height = height;
    entry.version = version;
    entry.stamp = m_stamp;
    entry.pos = static_cast<int64_t>(i) + m_origin;
}

std::optional<size_t> RowHeights::index_of(Id key) const
{
    auto const* k = known(key);
    if (!k)
        return std::nullopt;
    int64_t i = k->pos - m_origin;
    // The key at the computed index is checked too, so a position that no longer matches the row
    // order gives no result.
    if (i < 0 || static_cast<size_t>(i) >= m_keys.size() || m_keys[static_cast<size_t>(i)] != key)
        return std::nullopt;
    return static_cast<size_t>(i);
}

}

#pragma once

// The rows of a virtual list as the list knows them: each row's key, the
// version and width its height was measured at, and the heights in a
// prefix-sum tree. Rows added at either end are taken in without touching
// the others' measurements; any other change rebuilds the store from the
// heights known by key, so a row keeps its height wherever it moves.

#include "ui/core/id.h"
#include "ui/core/prefix_sums.h"
#include "ui/core/virtual_list.h"
#include "util/function_ref.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ui {

class RowHeights {
public:
    using RowIds = util::FunctionRef<RowId(size_t)>;

    // Brings the store in line with the view's rows: O(1) when nothing
    // changed, O(new rows) plus a linear pass when rows came at an end,
    // O(n) otherwise.
    void sync(size_t count, RowIds row_id, uint64_t revision, float estimate);
    // A new width makes every height a stale estimate.
    void set_width(float width);
    void forget();

    size_t size() const { return m_keys.size(); }
    Id key(size_t i) const { return m_keys[i]; }
    float height(size_t i) const { return m_heights.value(i); }
    // Measured at the current width and at this version.
    bool is_current(size_t i, uint64_t version) const { return m_stamps[i] == m_stamp && m_versions[i] == version; }
    // Measured at the current width, at whatever version.
    bool is_measured(size_t i) const { return m_stamps[i] == m_stamp; }
    void record(size_t i, uint64_t version, float height);
    double top(size_t i) const { return m_heights.prefix(i); }
    double total() const { return m_heights.total(); }
    size_t find(double offset) const { return m_heights.find(offset); }
    std::optional<size_t> index_of(Id key) const;

private:
    struct Known {
        float height { 0 };
        uint64_t version { 0 };
        // The width generation it was measured at; 0 for never.
        uint32_t stamp { 0 };
        // Position relative to m_origin.
        int64_t pos { 0 };
    };
    void rebuild(size_t count, RowIds row_id, float estimate);
    void prepend(size_t added, RowIds row_id, float estimate);
    void append(size_t added, RowIds row_id, float estimate);
    Known const* known(Id key) const;
    // What is known of a key, or a row of the estimated height never measured.
    Known known_or_estimate(Id key, float estimate) const;

    std::vector<Id> m_keys;
    std::vector<uint64_t> m_versions;
    std::vector<uint32_t> m_stamps;
    PrefixSums m_heights;
    std::unordered_map<Id, Known, IdHash> m_known;
    int64_t m_origin { 0 };
    uint32_t m_stamp { 1 };
    float m_width { -1 };
    uint64_t m_revision { 0 };
    bool m_synced { false };
};

}

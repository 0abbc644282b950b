#pragma once

// Lists from the service name each record by an id; a list that names one
// twice keeps only the first, so that the views never key two rows alike.

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace app {

template<typename Record>
std::vector<Record> first_of_each_id(std::vector<Record> records)
{
    std::unordered_set<std::int32_t> seen;
    seen.reserve(records.size());
    std::erase_if(records, [&](Record const& record) { return !seen.insert(record.id).second; });
    return records;
}

}

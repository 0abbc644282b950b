#pragma once

// Galleys by the hash of their job. An entry that was not used in this frame
// or the previous one is dropped at the end of the frame, so a scrolled-away
// message costs nothing after two frames and a visible one is laid out once.

#include "ui/core/text/galley.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace ui {

class GalleyCache {
public:
    std::shared_ptr<Galley const> layout(LayoutJob const& job);
    // The common case of one format: hashes the text in place and builds a
    // job only on a miss, so a warm lookup allocates nothing.
    std::shared_ptr<Galley const> layout_simple(std::string_view text, TextFormat const& format, float wrap_width);
    void end_frame();
    size_t size() const { return m_entries.size(); }
    uint64_t hits() const { return m_hits; }
    uint64_t misses() const { return m_misses; }

private:
    struct Entry {
        std::shared_ptr<Galley const> galley;
        uint64_t last_used { 0 };
    };
    std::shared_ptr<Galley const> lookup(uint64_t hash);
    std::unordered_map<uint64_t, Entry> m_entries;
    uint64_t m_frame { 1 };
    uint64_t m_hits { 0 };
    uint64_t m_misses { 0 };
};

}

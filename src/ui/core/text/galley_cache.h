#pragma once

// Galleys by the hash of their job. An entry that was not used in this frame
// or the previous one is dropped at the end of the frame, so a scrolled-away
// message costs nothing after two frames and a visible one is laid out once.
// The entries lie in one open-addressed array: a lookup is one probe into
// contiguous memory, and the end of a frame is a linear pass over it.

#include "ui/core/text/galley.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {

class GalleyCache {
public:
    std::shared_ptr<Galley const> layout(LayoutJob const& job);
    // The common case of one format: hashes the text in place and builds a
    // job only on a miss, so a warm lookup allocates nothing.
    std::shared_ptr<Galley const> layout_simple(std::string_view text, TextFormat const& format, float wrap_width);
    void end_frame();
    size_t size() const { return m_count; }
    uint64_t hits() const { return m_hits; }
    uint64_t misses() const { return m_misses; }

private:
    struct Slot {
        // 0 marks an empty slot; a job hashing to 0 is kept under 1.
        uint64_t hash { 0 };
        uint64_t last_used { 0 };
        std::shared_ptr<Galley const> galley;
    };
    std::shared_ptr<Galley const> lookup(uint64_t hash);
    void insert(uint64_t hash, std::shared_ptr<Galley const> galley);
    // Places an entry in `slots` (a power of two long, with room).
    static void place(std::vector<Slot>& slots, Slot slot);
    std::vector<Slot> m_slots;
    size_t m_count { 0 };
    uint64_t m_frame { 1 };
    uint64_t m_hits { 0 };
    uint64_t m_misses { 0 };
};

}

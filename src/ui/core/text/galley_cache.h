#pragma once

// Galleys by the hash of their job. An entry that was not used in this frame
// or the previous one is dropped at the end of the frame, so a scrolled-away
// message costs nothing after two frames and a visible one is laid out once.
// Beside them the measures of their texts, by the hash of text and sections:
// a text asked for at a new width (a window being resized) is only wrapped
// again. A measure stays while some galley still holds it.
//
// A window being resized makes and drops every visible galley in every
// frame, so the cold path owes the heap nothing: a dropped galley that no
// one else holds goes to a pool, and a new one is laid out into a pooled
// galley's buffers. Entries sit in a list by last use, so the end of a
// frame only looks at the ones it drops.

#include "ui/core/text/galley.h"
#include "ui/core/text/hash_slots.h"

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
    size_t size() const { return m_index.size(); }
    // Dropped galleys kept for their buffers.
    size_t pooled() const { return m_pool.size(); }
    uint64_t hits() const { return m_hits; }
    uint64_t misses() const { return m_misses; }

private:
    static constexpr uint32_t none = UINT32_MAX;

    struct Entry {
        uint64_t hash { 0 };
        uint64_t text_hash { 0 };
        uint64_t last_used { 0 };
        // The list by last use, oldest first.
        uint32_t older { none };
        uint32_t newer { none };
        std::shared_ptr<Galley> galley;
    };
    struct Measure {
        std::shared_ptr<TextMeasure const> measure;
        // Cached galleys that hold it.
        uint32_t galleys { 0 };
        // On the list of measures that only galleys outside the cache hold.
        bool held_outside { false };
    };

    std::shared_ptr<Galley const> hit(uint32_t entry);
    // A galley to lay a job out into: a pooled one, or a new one.
    std::shared_ptr<Galley> blank();
    // Lays out the job the galley holds, with the measure of its text if
    // known, and caches it.
    std::shared_ptr<Galley const> make(uint64_t hash, uint64_t text_hash, std::shared_ptr<Galley> galley);
    void drop(uint32_t entry);
    void release_measure(uint64_t text_hash);
    void unlink(uint32_t entry);
    void link_newest(uint32_t entry);

    HashSlots<uint32_t> m_index;
    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_free_entries;
    uint32_t m_oldest { none };
    uint32_t m_newest { none };
    HashSlots<Measure> m_measures;
    std::vector<uint64_t> m_held_outside;
    std::vector<std::shared_ptr<Galley>> m_pool;
    uint64_t m_frame { 1 };
    uint64_t m_hits { 0 };
    uint64_t m_misses { 0 };
};

}

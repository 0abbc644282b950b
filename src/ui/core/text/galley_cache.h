#pragma once

// Galleys by the hash of their job. An entry that was not used in this frame
// or the previous one is dropped at the end of the frame, so a scrolled-away
// message costs nothing after two frames and a visible one is laid out once.
// Beside them the measures of their texts, by the hash of text and sections:
// a text asked for at a new width (a window being resized) is only wrapped
// again. A measure stays while some galley still holds it.

#include "ui/core/text/galley.h"
#include "ui/core/text/hash_slots.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace ui {

class GalleyCache {
public:
    std::shared_ptr<Galley const> layout(LayoutJob const& job);
    // The common case of one format: hashes the text in place and builds a
    // job only on a miss, so a warm lookup allocates nothing.
    std::shared_ptr<Galley const> layout_simple(std::string_view text, TextFormat const& format, float wrap_width);
    void end_frame();
    size_t size() const { return m_galleys.size(); }
    uint64_t hits() const { return m_hits; }
    uint64_t misses() const { return m_misses; }

private:
    // Lays out a job that missed, with the measure of its text if known.
    std::shared_ptr<Galley const> make(uint64_t hash, uint64_t text_hash, LayoutJob job);
    HashSlots<std::shared_ptr<Galley const>> m_galleys;
    HashSlots<std::shared_ptr<TextMeasure const>> m_measures;
    uint64_t m_frame { 1 };
    uint64_t m_hits { 0 };
    uint64_t m_misses { 0 };
};

}

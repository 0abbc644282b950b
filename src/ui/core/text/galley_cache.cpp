/*
 * Serves repeated layout requests from galleys kept across frames. Each request gets two hashes:
 * the full one finds a finished galley, and on a miss the one over text and sections finds a
 * measure to wrap again. Entries refer to each other by index in a list ordered by last use, from
 * whose old end end_frame() drops them, refilling the galley pool and the free entry list.
 * end_frame() has to run once per frame, since it alone advances m_frame.
 */
#include "ui/core/text/galley_cache.h"

#include <algorithm>
#include <limits>

namespace ui {

std::shared_ptr<Galley const> GalleyCache::hit(uint32_t entry)
{
    ++m_hits;
    auto& e = m_entries[entry];
    // One move per frame is enough to keep the list sorted by last_used, so further hits in the
    // same frame leave it alone.
    if (e.last_used != m_frame) {
        e.last_used = m_frame;
        unlink(entry);
        link_newest(entry);
    }
    return e.galley;
}

std::shared_ptr<Galley> GalleyCache::blank()
{
    if (m_pool.empty())
        return std::make_shared<Galley>();
    auto galley = std::move(m_pool.back());
    m_pool.pop_back();
    return galley;
}

std::shared_ptr<Galley const> GalleyCache::make(uint64_t hash, uint64_t text_hash, std::shared_ptr<Galley> galley)
{
    ++m_misses;
    // The pointer goes into the slot array, so it must not be used past an insert or erase on
    // m_measures.
    if (auto* known = m_measures.find(text_hash, m_frame)) {
        lay_out(*galley, known->measure);
        ++known->galleys;
    } else {
        lay_out(*galley, nullptr);
        m_measures.insert(text_hash, Measure { galley->measure(), 1, false }, m_frame);
    }
    uint32_t entry = 0;
    if (m_free_entries.empty()) {
        entry = static_cast<uint32_t>(m_entries.size());
        m_entries.emplace_back();
    } else {
        // Reusing a freed slot leaves the other entries where they are, as m_index and the list
        // links hold their indices.
        entry = m_free_entries.back();
        m_free_entries.pop_back();
    }
    auto& e = m_entries[entry];
    e.hash = hash;
    e.text_hash = text_hash;
    e.last_used = m_frame;
    e.galley = galley;
    link_newest(entry);
    m_index.insert(hash, entry, m_frame);
    return galley;
}

std::shared_ptr<Galley const> GalleyCache::layout(LayoutJob const& job)
{
    uint64_t text_hash = hash_text(job.text, job.sections);
    uint64_t hash = hash_wrapping(text_hash, job.wrap_width, job.max_rows, job.overflow_character, job.break_anywhere, job.halign);
    if (auto* entry = m_index.find(hash, m_frame))
        return hit(*entry);
    auto galley = blank();
    galley->m_job = job;
    return make(hash, text_hash, std::move(galley));
}

std::shared_ptr<Galley const> GalleyCache::layout_simple(std::string_view text, TextFormat const& format, float wrap_width)
{
    // The same hash as the job LayoutJob::simple would build, so both paths
    // share entries.
    LayoutSection section { 0, 0, static_cast<uint32_t>(text.size()), format };
    uint64_t text_hash = hash_text(text, { &section, 1 });
    // These literals must equal LayoutJob's defaults; if one changes there and not here, the two
    // paths stop sharing entries.
    uint64_t hash = hash_wrapping(text_hash, wrap_width, std::numeric_limits<uint32_t>::max(), U'\u2026', false, HAlign::Left);
    if (auto* entry = m_index.find(hash, m_frame))
        return hit(*entry);
    auto galley = blank();
    // The job is built in the galley's own buffers, which a pooled galley
    // brings with it.
    auto& job = galley->m_job;
    job.clear();
    job.wrap_width = wrap_width;
    job.append(text, 0, format);
    return make(hash, text_hash, std::move(galley));
}

void GalleyCache::drop(uint32_t entry)
{
    auto& e = m_entries[entry];
    unlink(entry);
    m_index.erase(e.hash);
    auto galley = std::move(e.galley);
    // A galley someone still paints or keeps stays theirs.
    if (galley.use_count() == 1) {
        // Has to precede release_measure(), which would otherwise still count this galley as a
        // holder of the measure.
        galley->recycle();
        m_pool.push_back(std::move(galley));
    }
    galley.reset();
    release_measure(e.text_hash);
    m_free_entries.push_back(entry);
}

void GalleyCache::release_measure(uint64_t text_hash)
{
    auto* measure = m_measures.find(text_hash, m_frame);
    if (!measure || --measure->galleys > 0)
        return;
    // A count of one means that only the table holds the measure. Otherwise a galley in use
    // elsewhere does, and end_frame() checks again later.
    if (measure->measure.use_count() == 1) {
        m_measures.erase(text_hash);
    } else if (!measure->held_outside) {
        // The flag keeps a hash from being listed twice.
        measure->held_outside = true;
        m_held_outside.push_back(text_hash);
    }
}

// An entry last used in frame 5 survives the end of frame 6, as 5 + 1 < 6 is false, and goes at
// the end of frame 7.
void GalleyCache::end_frame()
{
    // Galleys unused for two frames go, oldest first, then the measures that
    // only galleys outside the cache held once those are gone too.
    while (m_oldest != none && m_entries[m_oldest].last_used + 1 < m_frame)
        drop(m_oldest);
    std::erase_if(m_held_outside, [&](uint64_t text_hash) {
        auto* measure = m_measures.find(text_hash, m_frame);
        if (!measure)
            return true;
        // A measure leaves the list either because a cached galley took it up again, which clears
        // its flag so it can be listed later, or because nobody else holds it and it is erased.
        if (measure->galleys > 0 || measure->measure.use_count() == 1) {
            if (measure->galleys == 0)
                m_measures.erase(text_hash);
            else
                measure->held_outside = false;
            return true;
        }
        return false;
    });
    // The pool never holds more galleys than the cache does.
    if (m_pool.size() > m_index.size())
        m_pool.resize(m_index.size());
    ++m_frame;
}

// A missing neighbour means the entry was at that end, so m_oldest or m_newest takes the link
// instead; removing the sole entry sets both to none.
void GalleyCache::unlink(uint32_t entry)
{
    auto& e = m_entries[entry];
    (e.older == none ? m_oldest : m_entries[e.older].newer) = e.newer;
    (e.newer == none ? m_newest : m_entries[e.newer].older) = e.older;
    e.older = none;
    e.newer = none;
}

// Expects an entry that is not in the list. In an empty list it becomes the oldest as well as the
// newest.
void GalleyCache::link_newest(uint32_t entry)
{
    auto& e = m_entries[entry];
    e.older = m_newest;
    e.newer = none;
    (m_newest == none ? m_oldest : m_entries[m_newest].newer) = entry;
    m_newest = entry;
}

}

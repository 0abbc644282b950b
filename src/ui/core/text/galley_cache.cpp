#include "ui/core/text/galley_cache.h"

#include <limits>

namespace ui {

namespace {

uint64_t stored(uint64_t hash) { return hash == 0 ? 1 : hash; }

}

std::shared_ptr<Galley const> GalleyCache::lookup(uint64_t hash)
{
    if (m_slots.empty())
        return nullptr;
    hash = stored(hash);
    size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        auto& slot = m_slots[i];
        if (slot.hash == 0)
            return nullptr;
        if (slot.hash == hash) {
            slot.last_used = m_frame;
            ++m_hits;
            return slot.galley;
        }
    }
}

void GalleyCache::place(std::vector<Slot>& slots, Slot slot)
{
    size_t mask = slots.size() - 1;
    size_t i = slot.hash & mask;
    while (slots[i].hash != 0)
        i = (i + 1) & mask;
    slots[i] = std::move(slot);
}

void GalleyCache::insert(uint64_t hash, std::shared_ptr<Galley const> galley)
{
    // At most half full, so that probes stay short.
    if ((m_count + 1) * 2 > m_slots.size()) {
        std::vector<Slot> grown(std::max<size_t>(64, m_slots.size() * 2));
        for (auto& slot : m_slots) {
            if (slot.hash != 0)
                place(grown, std::move(slot));
        }
        m_slots = std::move(grown);
    }
    place(m_slots, { stored(hash), m_frame, std::move(galley) });
    ++m_count;
}

std::shared_ptr<Galley const> GalleyCache::layout(LayoutJob const& job)
{
    uint64_t hash = job.hash();
    if (auto hit = lookup(hash))
        return hit;
    ++m_misses;
    auto galley = ui::layout(job);
    insert(hash, galley);
    return galley;
}

std::shared_ptr<Galley const> GalleyCache::layout_simple(std::string_view text, TextFormat const& format, float wrap_width)
{
    // The same hash as the job LayoutJob::simple would build, so both paths
    // share entries.
    LayoutSection section { 0, 0, static_cast<uint32_t>(text.size()), format };
    uint64_t hash = hash_job(text, { &section, 1 }, wrap_width, std::numeric_limits<uint32_t>::max(), U'\u2026', false, HAlign::Left);
    if (auto hit = lookup(hash))
        return hit;
    ++m_misses;
    auto galley = ui::layout(LayoutJob::simple(text, format, wrap_width));
    insert(hash, galley);
    return galley;
}

void GalleyCache::end_frame()
{
    // Entries unused for two frames go. A slot is emptied by moving later
    // entries of its probe chain back into it (so no chain is broken and no
    // array is made anew); an entry moved into the slot being looked at is
    // looked at in turn.
    size_t mask = m_slots.size() - 1;
    for (size_t i = 0; i < m_slots.size();) {
        auto& slot = m_slots[i];
        if (slot.hash == 0 || slot.last_used + 1 >= m_frame) {
            ++i;
            continue;
        }
        size_t hole = i;
        m_slots[hole] = {};
        --m_count;
        for (size_t j = (hole + 1) & mask; m_slots[j].hash != 0; j = (j + 1) & mask) {
            size_t home = m_slots[j].hash & mask;
            // The entry may stay when its home lies cyclically in (hole, j].
            bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (stays)
                continue;
            m_slots[hole] = std::move(m_slots[j]);
            m_slots[j] = {};
            hole = j;
        }
    }
    ++m_frame;
}

}

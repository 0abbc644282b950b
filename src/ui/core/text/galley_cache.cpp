#include "ui/core/text/galley_cache.h"

#include <limits>

namespace ui {

std::shared_ptr<Galley const> GalleyCache::lookup(uint64_t hash)
{
    auto it = m_entries.find(hash);
    if (it == m_entries.end())
        return nullptr;
    it->second.last_used = m_frame;
    ++m_hits;
    return it->second.galley;
}

std::shared_ptr<Galley const> GalleyCache::layout(LayoutJob const& job)
{
    uint64_t hash = job.hash();
    if (auto hit = lookup(hash))
        return hit;
    ++m_misses;
    auto galley = ui::layout(job);
    m_entries[hash] = { galley, m_frame };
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
    m_entries[hash] = { galley, m_frame };
    return galley;
}

void GalleyCache::end_frame()
{
    std::erase_if(m_entries, [this](auto const& entry) { return entry.second.last_used + 1 < m_frame; });
    ++m_frame;
}

}

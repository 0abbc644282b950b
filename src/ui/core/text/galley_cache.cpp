#include "ui/core/text/galley_cache.h"

#include <limits>

namespace ui {

std::shared_ptr<Galley const> GalleyCache::make(uint64_t hash, uint64_t text_hash, LayoutJob job)
{
    ++m_misses;
    std::shared_ptr<Galley const> galley;
    if (auto* measure = m_measures.find(text_hash, m_frame)) {
        galley = ui::layout(std::move(job), *measure);
    } else {
        auto made = ui::layout(std::move(job));
        m_measures.insert(text_hash, made->measure(), m_frame);
        galley = std::move(made);
    }
    m_galleys.insert(hash, galley, m_frame);
    return galley;
}

std::shared_ptr<Galley const> GalleyCache::layout(LayoutJob const& job)
{
    uint64_t text_hash = hash_text(job.text, job.sections);
    uint64_t hash = hash_wrapping(text_hash, job.wrap_width, job.max_rows, job.overflow_character, job.break_anywhere, job.halign);
    if (auto* hit = m_galleys.find(hash, m_frame)) {
        ++m_hits;
        return *hit;
    }
    return make(hash, text_hash, job);
}

std::shared_ptr<Galley const> GalleyCache::layout_simple(std::string_view text, TextFormat const& format, float wrap_width)
{
    // The same hash as the job LayoutJob::simple would build, so both paths
    // share entries.
    LayoutSection section { 0, 0, static_cast<uint32_t>(text.size()), format };
    uint64_t text_hash = hash_text(text, { &section, 1 });
    uint64_t hash = hash_wrapping(text_hash, wrap_width, std::numeric_limits<uint32_t>::max(), U'\u2026', false, HAlign::Left);
    if (auto* hit = m_galleys.find(hash, m_frame)) {
        ++m_hits;
        return *hit;
    }
    return make(hash, text_hash, LayoutJob::simple(text, format, wrap_width));
}

void GalleyCache::end_frame()
{
    // Galleys unused for two frames go, then the measures no galley holds.
    m_galleys.drop_if([&](auto const& slot) { return slot.last_used + 1 < m_frame; });
    m_measures.drop_if([](auto const& slot) { return slot.value.use_count() == 1; });
    ++m_frame;
}

}

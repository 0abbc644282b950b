/*
 * Hashes mesh keys over their used words and drops meshes that went unused.
 */
#include "ui/core/paint/mesh_cache.h"

namespace ui {

std::size_t MeshCache::KeyHash::operator()(MeshKey const& key) const
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ key.used;
    for (uint32_t i = 0; i < key.used; ++i) {
        h ^= key.words[i];
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return static_cast<std::size_t>(h);
}

void MeshCache::end_frame()
{
    // Ending frame 5 keeps a mesh last used in 4 and drops one from 3.
    std::erase_if(m_meshes, [this](auto const& entry) { return entry.second.last_used + 1 < m_frame; });
    ++m_frame;
}

}

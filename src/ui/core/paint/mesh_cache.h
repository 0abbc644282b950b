#pragma once

// Meshes the views build every frame from the same few values (gradient
// buttons and bubbles, round pictures), kept while frames ask for them: a
// frame that paints what the last one did tessellates none of them again.

#include "ui/core/color.h"
#include "ui/core/geometry.h"
#include "ui/core/paint/shapes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace ui {

// Everything a kept mesh was built from, word by word.
struct MeshKey {
    std::array<uint32_t, 16> words {};
    uint32_t used { 0 };

    MeshKey& add(uint32_t v)
    {
        words.at(used++) = v;
        return *this;
    }
    MeshKey& add(float v) { return add(std::bit_cast<uint32_t>(v)); }
    MeshKey& add(Color c)
    {
        return add(uint32_t { c.r } | uint32_t { c.g } << 8 | uint32_t { c.b } << 16 | uint32_t { c.a } << 24);
    }
    MeshKey& add(Rect r) { return add(r.min.x).add(r.min.y).add(r.max.x).add(r.max.y); }
    MeshKey& add(CornerRadii r) { return add(r.nw).add(r.ne).add(r.sw).add(r.se); }
    MeshKey& add(uint64_t v) { return add(static_cast<uint32_t>(v)).add(static_cast<uint32_t>(v >> 32)); }

    bool operator==(MeshKey const&) const = default;
};

class MeshCache {
public:
    // The mesh kept under `key`, or the one `make()` returns, kept from now
    // on. It stays valid until the frame ends.
    template<typename Make>
    Mesh const& get(MeshKey const& key, Make&& make)
    {
        auto it = m_meshes.find(key);
        if (it == m_meshes.end())
            it = m_meshes.emplace(key, Entry { make(), 0 }).first;
        it->second.last_used = m_frame;
        return it->second.mesh;
    }
    // Forgets the meshes neither this frame nor the one before asked for.
    void end_frame();
    std::size_t size() const { return m_meshes.size(); }

private:
    struct Entry {
        Mesh mesh;
        uint64_t last_used { 0 };
    };
    struct KeyHash {
        std::size_t operator()(MeshKey const& key) const;
    };

    std::unordered_map<MeshKey, Entry, KeyHash> m_meshes;
    uint64_t m_frame { 0 };
};

}

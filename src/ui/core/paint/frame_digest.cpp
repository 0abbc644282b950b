/*
 * Hashes tessellated draw lists and then the whole frame in two stages. Each list gets its own
 * digest, and the frame digest hashes those results together with the target, screen and scale, so
 * a reused list costs only a few bytes.
 */
#include "ui/core/paint/frame_digest.h"

#include "ui/core/context.h"
#include "ui/core/text/layout_job.h"

#include <imgui.h>

namespace ui {

namespace {

class Hasher {
public:
    // Reads the object's raw bytes, so T must have no padding, or equal values could hash
    // differently.
    template<typename T>
    void value(T const& v)
    {
        bytes(&v, sizeof v);
    }
    void bytes(void const* data, std::size_t size)
    {
        // The previous hash seeds the next call, so the order of the fields counts.
        m_hash = hash_bytes(data, size, m_hash);
        m_bytes += size;
    }
    FrameDigest digest() const { return { m_hash, m_bytes }; }

private:
    std::uint64_t m_hash { 0x165667B19E3779F9ull };
    std::uint64_t m_bytes { 0 };
};

}

FrameDigest digest_draw_list(ImDrawList const& list)
{
    Hasher h;
    h.value(list.VtxBuffer.Size);
    h.value(list.IdxBuffer.Size);
    h.bytes(list.VtxBuffer.Data, sizeof(ImDrawVert) * static_cast<std::size_t>(list.VtxBuffer.Size));
    h.bytes(list.IdxBuffer.Data, sizeof(ImDrawIdx) * static_cast<std::size_t>(list.IdxBuffer.Size));
    // Field by field: the struct has padding whose bytes mean nothing.
    for (ImDrawCmd const& cmd : list.CmdBuffer) {
        h.value(cmd.ClipRect);
        h.value(cmd.TextureId);
        h.value(cmd.VtxOffset);
        h.value(cmd.IdxOffset);
        h.value(cmd.ElemCount);
        h.value(cmd.UserCallback);
        h.value(cmd.UserCallbackData);
    }
    return h.digest();
}

FrameDigest digest_frame(FrameOutput const& frame, DigestTarget target)
{
    Hasher h;
    h.value(target.width);
    h.value(target.height);
    h.value(target.texture_generation);
    h.value(frame.screen_rect);
    h.value(frame.pixels_per_point);
    h.value(frame.draw_lists.size());
    // The lists' own digests were taken when they were tessellated; a list
    // kept from an earlier frame is not read again.
    for (FrameDigest const& list : frame.draw_list_digests) {
        h.value(list.hash);
        h.value(list.bytes);
    }
    FrameDigest d = h.digest();
    // The frame hash covered only the lists' digests; adding their sizes makes the count include
    // the mesh and command data beneath.
    for (FrameDigest const& list : frame.draw_list_digests)
        d.bytes += list.bytes;
    return d;
}

}

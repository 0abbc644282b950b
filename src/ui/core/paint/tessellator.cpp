#include "ui/core/paint/tessellator.h"

#include "ui/core/overloaded.h"

#include "ui/core/context.h"
#include "ui/core/paint/painter.h"
#include "ui/core/text/font_atlas.h"
#include "ui/core/text/galley.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ui {

namespace {


ImVec2 im(Vec2 v)
{
    return { v.x, v.y };
}

// Points per rounded corner: enough that the arc stays within a quarter
// pixel of a true circle at this display scale.
int corner_points(float radius, float ppp)
{
    float r = radius * ppp;
    if (r <= 0.5f)
        return 1;
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(r) * 1.6f)) + 1, 2, 24);
}

enum class Outline : std::uint8_t {
    Open,
    Closed,
};

// Where two arcs meet without a straight edge between them (the ends of a
// pill, the sides of a circle drawn as a rounded square) an outline repeats
// a point. ImGui's line and fill tessellation gives a segment of no length
// a zero normal, which doubles the offset at both its ends and draws a spike
// across the edge. Repeats are dropped in place, and so is a last point that
// closes onto the first; returns the number of points kept.
template<class Point>
int without_repeats(Point* points, int count, Outline outline)
{
    auto same = [](Point a, Point b) {
        float dx = a.x - b.x;
        float dy = a.y - b.y;
        return dx * dx + dy * dy < 1e-6f;
    };
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (kept > 0 && same(points[kept - 1], points[i]))
            continue;
        points[kept++] = points[i];
    }
    if (outline == Outline::Closed)
        while (kept > 1 && same(points[kept - 1], points[0]))
            --kept;
    return kept;
}

class Tessellator {
public:
    Tessellator(ImDrawList& list, TessellationParams& params)
        : m_list(list)
        , m_params(params)
    {
        m_white = list._Data->TexUvWhitePixel;
    }

    void set_clip(Rect clip)
    {
        if (m_has_clip && clip == m_clip)
            return;
        if (m_has_clip)
            m_list.PopClipRect();
        m_list.PushClipRect(im(clip.min), im(clip.max), true);
        m_clip = clip;
        m_has_clip = true;
    }
    void finish()
    {
        if (m_has_clip)
            m_list.PopClipRect();
        m_has_clip = false;
    }

    void rect(RectShape const& s)
    {
        if (!s.rect.is_positive() && s.blur <= 0)
            return;
        if (s.blur > 0) {
            blurred_rect(s);
            return;
        }
        float ppp = m_params.pixels_per_point;
        CornerRadii radii = clamp_radii(s.rect, s.radii);
        if (!s.fill.is_transparent()) {
            m_points.clear();
            rounded_rect_points(m_points, s.rect, radii, corner_points(std::max({ radii.nw, radii.ne, radii.sw, radii.se }), ppp));
            m_points.resize(static_cast<size_t>(without_repeats(m_points.data(), static_cast<int>(m_points.size()), Outline::Closed)));
            if (!s.texture.is_none()) {
                int start = m_list.VtxBuffer.Size;
                m_list.PushTextureID(reinterpret_cast<ImTextureID>(s.texture.value));
                m_list.AddConvexPolyFilled(converted(m_points), static_cast<int>(m_points.size()), s.fill.to_vertex());
                ImGui::ShadeVertsLinearUV(&m_list, start, m_list.VtxBuffer.Size, im(s.rect.min), im(s.rect.max), im(s.uv.min), im(s.uv.max), true);
                m_list.PopTextureID();
            } else {
                m_list.AddConvexPolyFilled(converted(m_points), static_cast<int>(m_points.size()), s.fill.to_vertex());
            }
        }
        if (!s.stroke.is_empty()) {
            float w = s.stroke.width;
            float d = s.stroke_kind == StrokeKind::Inside ? -w / 2 : s.stroke_kind == StrokeKind::Outside ? w / 2 : 0;
            Rect r = s.rect.expand(d);
            if (r.width() <= 0 || r.height() <= 0)
                return;
            CornerRadii rr { std::max(0.0f, radii.nw + d), std::max(0.0f, radii.ne + d), std::max(0.0f, radii.sw + d), std::max(0.0f, radii.se + d) };
            m_points.clear();
            rounded_rect_points(m_points, r, rr, corner_points(std::max({ rr.nw, rr.ne, rr.sw, rr.se }), ppp));
            m_points.resize(static_cast<size_t>(without_repeats(m_points.data(), static_cast<int>(m_points.size()), Outline::Closed)));
            m_list.AddPolyline(converted(m_points), static_cast<int>(m_points.size()), s.stroke.color.to_vertex(), ImDrawFlags_Closed, w);
        }
    }

    // A feathered rectangle: contours from blur/2 inside the outline to
    // blur/2 outside it, with a smooth falloff of alpha between them.
    void blurred_rect(RectShape const& s)
    {
        constexpr int rings = 6;
        constexpr int per_corner = 8;
        constexpr int contour = per_corner * 4;
        float half = s.blur / 2;
        float shrink_limit = std::max(0.0f, std::min(s.rect.width(), s.rect.height()) / 2 - 0.01f);
        float inner_shrink = std::min(half, shrink_limit);
        // A shape smaller than its blur cannot reach full strength.
        float peak = half > 0 ? std::clamp((shrink_limit + half) / (2 * half), 0.0f, 1.0f) : 1.0f;
        CornerRadii radii = clamp_radii(s.rect, s.radii);

        m_contours.clear();
        std::array<float, rings + 1> alphas {};
        for (int i = 0; i <= rings; ++i) {
            float t = static_cast<float>(i) / rings;
            float d = -inner_shrink + t * (inner_shrink + half);
            Rect r = s.rect.expand(d);
            CornerRadii rr { std::max(0.0f, radii.nw + d), std::max(0.0f, radii.ne + d), std::max(0.0f, radii.sw + d), std::max(0.0f, radii.se + d) };
            // Tiny radii instead of none keep every contour at the same
            // number of points.
            rr = { std::max(rr.nw, 0.001f), std::max(rr.ne, 0.001f), std::max(rr.sw, 0.001f), std::max(rr.se, 0.001f) };
            size_t before = m_contours.size();
            rounded_rect_points(m_contours, r, rr, per_corner);
            // A collapsed contour gives fewer points; repeat its last one.
            while (m_contours.size() < before + contour)
                m_contours.push_back(m_contours.back());
            // Smoothstep falloff from the inner contour to the outer one.
            float u = 1 - t;
            alphas[static_cast<size_t>(i)] = peak * u * u * (3 - 2 * u);
        }
        int vertex_count = contour * (rings + 1);
        int index_count = (contour - 2) * 3 + rings * contour * 6;
        m_list.PrimReserve(index_count, vertex_count);
        auto base = static_cast<ImDrawIdx>(m_list._VtxCurrentIdx);
        for (int ring = 0; ring <= rings; ++ring) {
            uint32_t color = s.fill.scaled(alphas[static_cast<size_t>(ring)]).to_vertex();
            for (int k = 0; k < contour; ++k)
                m_list.PrimWriteVtx(im(m_contours[ring * contour + k]), m_white, color);
        }
        for (int k = 1; k + 1 < contour; ++k) {
            m_list.PrimWriteIdx(base);
            m_list.PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
            m_list.PrimWriteIdx(static_cast<ImDrawIdx>(base + k + 1));
        }
        for (int ring = 0; ring < rings; ++ring) {
            for (int k = 0; k < contour; ++k) {
                int k1 = (k + 1) % contour;
                auto a = static_cast<ImDrawIdx>(base + ring * contour + k);
                auto b = static_cast<ImDrawIdx>(base + ring * contour + k1);
                auto c = static_cast<ImDrawIdx>(base + (ring + 1) * contour + k1);
                auto d = static_cast<ImDrawIdx>(base + (ring + 1) * contour + k);
                m_list.PrimWriteIdx(a);
                m_list.PrimWriteIdx(b);
                m_list.PrimWriteIdx(c);
                m_list.PrimWriteIdx(a);
                m_list.PrimWriteIdx(c);
                m_list.PrimWriteIdx(d);
            }
        }
    }

    void circle(CircleShape const& s)
    {
        if (!s.fill.is_transparent())
            m_list.AddCircleFilled(im(s.center), s.radius, s.fill.to_vertex(), 0);
        if (!s.stroke.is_empty())
            m_list.AddCircle(im(s.center), s.radius, s.stroke.color.to_vertex(), 0, s.stroke.width);
    }

    void path(PathShape const& s, LayerShapes const& layer)
    {
        m_im_points.clear();
        for (uint32_t i = 0; i < s.point_count; ++i)
            m_im_points.push_back(im(layer.points[s.first_point + i]));
        int n = without_repeats(m_im_points.data(), static_cast<int>(m_im_points.size()), s.closed ? Outline::Closed : Outline::Open);
        if (s.closed && !s.fill.is_transparent() && n >= 3)
            m_list.AddConvexPolyFilled(m_im_points.data(), n, s.fill.to_vertex());
        if (!s.stroke.is_empty() && n >= 2)
            m_list.AddPolyline(m_im_points.data(), n, s.stroke.color.to_vertex(), s.closed ? ImDrawFlags_Closed : ImDrawFlags_None, s.stroke.width);
    }

    void mesh(MeshShape const& s, LayerShapes const& layer)
    {
        if (!s.texture.is_none())
            m_list.PushTextureID(reinterpret_cast<ImTextureID>(s.texture.value));
        // Meshes larger than 16-bit indices can address are split by
        // triangles; each part starts a new vertex offset.
        uint32_t done = 0;
        while (done < s.index_count) {
            uint32_t count = std::min<uint32_t>(s.index_count - done, 3 * 16000);
            count -= count % 3;
            // Map the part's vertices densely.
            m_remap.assign(s.vertex_count, UINT32_MAX);
            m_part_vertices.clear();
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = layer.indices[s.first_index + done + i];
                if (v >= s.vertex_count)
                    continue;
                if (m_remap[v] == UINT32_MAX) {
                    m_remap[v] = static_cast<uint32_t>(m_part_vertices.size());
                    m_part_vertices.push_back(v);
                }
            }
            m_list.PrimReserve(static_cast<int>(count), static_cast<int>(m_part_vertices.size()));
            auto base = m_list._VtxCurrentIdx;
            for (uint32_t v : m_part_vertices) {
                auto const& vertex = layer.vertices[s.first_vertex + v];
                ImVec2 uv = s.texture.is_none() ? m_white : im(vertex.uv);
                m_list.PrimWriteVtx(im(vertex.pos), uv, vertex.color.to_vertex());
            }
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = layer.indices[s.first_index + done + i];
                uint32_t mapped = v < s.vertex_count ? m_remap[v] : 0;
                m_list.PrimWriteIdx(static_cast<ImDrawIdx>(base + mapped));
            }
            done += count;
        }
        if (!s.texture.is_none())
            m_list.PopTextureID();
    }

    void text(TextShape const& s)
    {
        bool complete = true;
        auto const& quads = s.galley->quads(*m_params.atlas, m_params.pixels_per_point, complete);
        if (!complete)
            m_params.text_incomplete = true;
        float ppp = m_params.pixels_per_point;
        Vec2 origin { std::round(s.pos.x * ppp) / ppp, std::round(s.pos.y * ppp) / ppp };
        // Only the quads from the first that may reach into the clip
        // rectangle to the last that may are written, so a long text costs
        // what shows of it. Quads come row by row from the top: every quad
        // skipped at the front ends above the clip, every one skipped at the
        // back starts below it.
        size_t first = 0;
        size_t last = quads.size();
        if (m_has_clip) {
            float top = m_clip.min.y - origin.y;
            float bottom = m_clip.max.y - origin.y;
            while (first < last && quads[first].rect.max.y < top)
                ++first;
            while (last > first && quads[last - 1].rect.min.y > bottom)
                --last;
        }
        // Quads are written in chunks that stay within 16-bit indices.
        size_t done = first;
        while (done < last) {
            size_t count = std::min<size_t>(last - done, 8000);
            m_list.PrimReserve(static_cast<int>(count * 6), static_cast<int>(count * 4));
            for (size_t i = done; i < done + count; ++i) {
                auto const& q = quads[i];
                Color c = s.override_color.value_or(q.color);
                if (s.opacity != 1)
                    c = c.scaled(s.opacity);
                m_list.PrimRectUV(im(q.rect.min + origin), im(q.rect.max + origin), im(q.uv_min), im(q.uv_max), c.to_vertex());
            }
            done += count;
        }
        if (!m_params.ctx)
            return;
        Color tint = Color::white().scaled(s.opacity);
        for (auto const& e : s.galley->emoji_quads()) {
            if (m_has_clip && (e.rect.max.y + origin.y < m_clip.min.y || e.rect.min.y + origin.y > m_clip.max.y))
                continue;
            int pixels = static_cast<int>(std::lround(e.rect.height() * ppp));
            TextureId texture = m_params.ctx->emoji_texture(e.chr, pixels);
            if (texture.is_none())
                continue;
            m_list.PushTextureID(reinterpret_cast<ImTextureID>(texture.value));
            m_list.PrimReserve(6, 4);
            m_list.PrimRectUV(im(e.rect.min + origin), im(e.rect.max + origin), { 0, 0 }, { 1, 1 }, tint.to_vertex());
            m_list.PopTextureID();
        }
    }

private:
    ImVec2 const* converted(std::vector<Vec2> const& points)
    {
        m_im_points.clear();
        for (auto p : points)
            m_im_points.push_back(im(p));
        return m_im_points.data();
    }

    ImDrawList& m_list;
    TessellationParams& m_params;
    ImVec2 m_white;
    Rect m_clip;
    bool m_has_clip { false };
    std::vector<Vec2> m_points;
    std::vector<Vec2> m_contours;
    std::vector<ImVec2> m_im_points;
    std::vector<uint32_t> m_remap;
    std::vector<uint32_t> m_part_vertices;
};

}

void tessellate_layer(LayerShapes const& layer, ImDrawList& list, TessellationParams& params)
{
    Tessellator t(list, params);
    for (auto const& shape : layer.shapes) {
        if (std::holds_alternative<NoShape>(shape.kind))
            continue;
        if (!shape.clip.is_positive())
            continue;
        t.set_clip(shape.clip);
        std::visit(Overloaded {
                       [](NoShape const&) {},
                       [&](RectShape const& s) { t.rect(s); },
                       [&](CircleShape const& s) { t.circle(s); },
                       [&](PathShape const& s) { t.path(s, layer); },
                       [&](MeshShape const& s) { t.mesh(s, layer); },
                       [&](TextShape const& s) { t.text(s); },
                   },
            shape.kind);
    }
    t.finish();
}

Mesh tessellate_rect(Context& ctx, RectShape const& shape)
{
    // One list kept and cleared for every call: a fresh one costs more than
    // the rectangle (message bubbles ask for one each). Its shared data is
    // the current GUI context's.
    static thread_local ImDrawList list(nullptr);
    list._Data = ImGui::GetDrawListSharedData();
    list._ResetForNewFrame();
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    list.PushClipRectFullScreen();
    TessellationParams params;
    params.atlas = &ctx.fonts();
    params.pixels_per_point = ctx.pixels_per_point();
    Tessellator t(list, params);
    RectShape s = shape;
    s.texture = {};
    t.rect(s);
    Mesh mesh;
    mesh.vertices.reserve(static_cast<size_t>(list.VtxBuffer.Size));
    for (auto const& v : list.VtxBuffer) {
        // Back from ImGui's straight-alpha vertex colour to ours.
        uint8_t r = v.col & 0xFF, g = (v.col >> 8) & 0xFF, b = (v.col >> 16) & 0xFF, a = (v.col >> 24) & 0xFF;
        mesh.vertices.push_back({ { v.pos.x, v.pos.y }, { v.uv.x, v.uv.y }, Color::from_rgba_unmultiplied(r, g, b, a) });
    }
    // ImGui indices are relative to their draw command's vertex offset.
    for (auto const& cmd : list.CmdBuffer) {
        for (unsigned i = 0; i < cmd.ElemCount; ++i)
            mesh.indices.push_back(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)]);
    }
    return mesh;
}

}

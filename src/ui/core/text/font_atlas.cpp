#include "ui/core/text/font_atlas.h"

#include "log/log.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <cmath>

namespace ui {

FontKey FontKey::for_pixels(float pixels, FaceId face)
{
    float half = std::round(std::clamp(pixels, 1.0f, 1024.0f) * 2.0f);
    return { static_cast<uint16_t>(half), face };
}

FontAtlas::FontAtlas(ImFontAtlas& atlas)
    : m_atlas(atlas)
    , m_used(0x10000 / 32, 0)
{
    m_atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    m_atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    // The characters nearly every screen shows are baked from the start, so
    // that the first frames do not rebuild the atlas character by character.
    for (char32_t c = 0x20; c < 0x7F; ++c)
        mark_used(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        mark_used(c);
    for (char32_t c : { 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2192, 0x25A1, 0xFFFD })
        mark_used(c);
}

bool FontAtlas::mark_used(char32_t c)
{
    uint32_t& word = m_used[c >> 5];
    uint32_t bit = 1u << (c & 31);
    if (word & bit)
        return false;
    word |= bit;
    return true;
}

void FontAtlas::request(FontKey key)
{
    if (m_fonts.find(key) == m_fonts.end()) {
        m_fonts.emplace(key, nullptr);
        m_keys.push_back(key);
        m_dirty = true;
    }
}

ImFont* FontAtlas::font(FontKey key)
{
    // Painting asks for the same font glyph after glyph.
    if (m_last_font && key == m_last_key)
        return m_last_font;
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        request(key);
        return nullptr;
    }
    m_last_key = key;
    m_last_font = it->second;
    return it->second;
}

ImFontGlyph const* FontAtlas::glyph(FontKey key, char32_t c)
{
    if (c > 0xFFFF)
        return nullptr;
    if (mark_used(c))
        m_dirty = true;
    ImFont* f = font(key);
    if (!f)
        return nullptr;
    return f->FindGlyphNoFallback(static_cast<ImWchar>(c));
}

float FontAtlas::baseline(FontKey key)
{
    ImFont* f = font(key);
    // The builders place glyphs relative to the rounded ascent.
    return f ? std::round(f->Ascent) : key.pixels() * FaceLibrary::instance().metrics(key.face).ascent;
}

bool FontAtlas::rebuild()
{
    m_dirty = false;
    ++m_generation;
    m_last_font = nullptr;
    m_atlas.Clear();
    for (auto& [key, font] : m_fonts)
        font = nullptr;

    ImFontGlyphRangesBuilder builder;
    for (size_t i = 0; i < m_used.size(); ++i)
        builder.UsedChars[static_cast<int>(i)] = m_used[i];
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);
    m_ranges.assign(ranges.begin(), ranges.end());

    auto& faces = FaceLibrary::instance();
    auto add = [&](FaceId face, float em_pixels, bool merge) -> ImFont* {
        auto bytes = face_bytes(face);
        if (bytes.empty())
            return nullptr;
        ImFontConfig cfg;
        cfg.FontData = const_cast<unsigned char*>(bytes.data());
        cfg.FontDataSize = static_cast<int>(bytes.size());
        cfg.FontDataOwnedByAtlas = false;
        // The builder scales ascender minus descender to SizePixels; this
        // makes the em exactly em_pixels wide, as layout assumes.
        cfg.SizePixels = em_pixels * faces.real_dimension_em(face);
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        cfg.MergeMode = merge;
        cfg.GlyphRanges = reinterpret_cast<ImWchar const*>(m_ranges.data());
        ImFont* font = m_atlas.AddFont(&cfg);
        // The atlas copies font data it does not own, once per size: give
        // it back the embedded bytes, which outlive it, and drop the copy.
        ImFontConfig& stored = m_atlas.ConfigData.back();
        if (stored.FontDataOwnedByAtlas && stored.FontData != bytes.data()) {
            IM_FREE(stored.FontData);
            stored.FontData = const_cast<unsigned char*>(bytes.data());
            stored.FontDataOwnedByAtlas = false;
        }
        return font;
    };

    for (auto key : m_keys) {
        ImFont* f = add(key.face, key.pixels(), false);
        FaceId fallback = fallback_face(key.face);
        if (f && fallback != key.face)
            add(fallback, key.pixels(), true);
        m_fonts[key] = f;
    }
    if (m_keys.empty())
        m_atlas.AddFontDefault();
    if (!m_atlas.Build()) {
        logging::logger(logging::ui).error("the font atlas could not be built ({} fonts)", m_keys.size());
        for (auto& [key, font] : m_fonts)
            font = nullptr;
        return false;
    }
    // Painting looks glyphs up and measures with our own metrics, never with
    // ImGui's advance table, which holds a float for every character up to
    // the highest one baked (U+FFFD from the start) in every font.
    for (ImFont* f : m_atlas.Fonts)
        f->IndexAdvanceX.clear();
    return true;
}

}

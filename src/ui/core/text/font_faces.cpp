/*
 * Maps font families and weights to embedded faces and answers layout's questions about them in
 * ems, independent of pixel size. The FaceLibrary constructor opens each face from memory and
 * derives its vertical metrics. Advances are read from FreeType later, a page of 256 characters at
 * a time, and kept for the library's lifetime. A face that fails to open stays null, and its
 * characters then count as missing.
 */
#include "ui/core/text/font_faces.h"

#include "log/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <array>
#include <cstdlib>
#include <vector>

namespace embedded {
std::span<unsigned char const> fonts(std::size_t index);
}

namespace ui {

// Relies on the FaceId order: five upright weights from 0, then the same five in italic from 5.
// Weight 600 in italic gives step 2 and so value 7. Monospace ignores both weight and slant.
FaceId face_for(FontFamily family, uint16_t weight, bool italic)
{
    if (family == FontFamily::Monospace)
        return FaceId::DejaVuSansMono;
    int step = 0; // 0 = 400 ... 4 = 800
    if (weight >= 750)
        step = 4;
    else if (weight >= 650)
        step = 3;
    else if (weight >= 550)
        step = 2;
    else if (weight >= 450)
        step = 1;
    return static_cast<FaceId>((italic ? 5 : 0) + step);
}

// DejaVuSans returns itself, which ends the chain; the atlas merges a fallback only when it
// differs from the face.
FaceId fallback_face(FaceId face)
{
    switch (face) {
    case FaceId::DejaVuSans:
        return FaceId::DejaVuSans;
    case FaceId::DejaVuSansMono:
        return FaceId::DejaVuSans;
    default:
        return FaceId::DejaVuSans;
    }
}

std::span<unsigned char const> face_bytes(FaceId face)
{
    return embedded::fonts(static_cast<size_t>(face));
}

namespace {

// Advances are looked up per 256-character page, allocated when a page is
// first touched; a negative entry marks a character the face lacks.
struct Page {
    // Zero is a real advance, as combining marks may have; only a negative value means missing.
    std::array<float, 256> advance;
};

struct Face {
    FT_Face face { nullptr };
    float units_per_em { 1000 };
    VerticalMetrics metrics;
    float real_dimension { 1.2f };
    std::vector<std::unique_ptr<Page>> pages;
};

}

struct FaceLibrary::Impl {
    FT_Library library { nullptr };
    std::array<Face, face_count> faces;

    // U+2014 is on page 0x20, slot 0x14. Growing the vector moves only the owning pointers, so
    // references to pages handed out earlier stay valid.
    Page& page(FaceId id, char32_t c)
    {
        auto& f = faces[static_cast<size_t>(id)];
        size_t index = c >> 8;
        if (index >= f.pages.size())
            f.pages.resize(index + 1);
        auto& page = f.pages[index];
        if (!page) {
            page = std::make_unique<Page>();
            for (size_t i = 0; i < 256; ++i) {
                char32_t cp = static_cast<char32_t>((index << 8) | i);
                float advance = -1;
                if (f.face) {
                    FT_UInt glyph = FT_Get_Char_Index(f.face, cp);
                    FT_Fixed units = 0;
                    // FT_LOAD_NO_SCALE yields font units, so 1024 units in an em of 2048 become
                    // 0.5.
                    if (glyph != 0 && FT_Get_Advance(f.face, glyph, FT_LOAD_NO_SCALE, &units) == 0)
                        advance = static_cast<float>(units) / f.units_per_em;
                }
                page->advance[i] = advance;
            }
        }
        return *page;
    }
};

FaceLibrary& FaceLibrary::instance()
{
    static FaceLibrary library;
    return library;
}

FaceLibrary::FaceLibrary()
    : m_impl(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&m_impl->library) != 0) {
        logging::logger(logging::ui).error("FreeType could not be initialised; text will not show");
        return;
    }
    for (int i = 0; i < face_count; ++i) {
        auto bytes = face_bytes(static_cast<FaceId>(i));
        auto& f = m_impl->faces[i];
        // FreeType reads from these bytes without copying them, so they must outlive the face.
        if (bytes.empty() || FT_New_Memory_Face(m_impl->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &f.face) != 0) {
            logging::logger(logging::ui).error("embedded font {} could not be opened", i);
            f.face = nullptr;
            continue;
        }
        f.units_per_em = f.face->units_per_EM > 0 ? static_cast<float>(f.face->units_per_EM) : 1000.0f;
        f.metrics.ascent = static_cast<float>(f.face->ascender) / f.units_per_em;
        // FreeType's descender is normally negative, hence the sign change. With an em of 2000,
        // ascender 1900, descender -500 and height 2500 give 0.95, 0.25 and a line gap of 0.05.
        f.metrics.descent = -static_cast<float>(f.face->descender) / f.units_per_em;
        float height = static_cast<float>(f.face->height) / f.units_per_em;
        f.metrics.line_gap = std::max(0.0f, height - f.metrics.ascent - f.metrics.descent);
        // The atlas multiplies the em size by this to get the builder's size: at 1.2, a 16 pixel
        // em asks for 19.2.
        f.real_dimension = f.metrics.ascent + f.metrics.descent;
    }
}

FaceLibrary::~FaceLibrary()
{
    // Faces go before the library, which would otherwise destroy them itself and leave these
    // pointers dangling.
    for (auto& f : m_impl->faces) {
        if (f.face)
            FT_Done_Face(f.face);
    }
    if (m_impl->library)
        FT_Done_FreeType(m_impl->library);
}

bool FaceLibrary::has_glyph(FaceId face, char32_t c)
{
    // Beyond the last Unicode character there is nothing to look up, and the bound keeps the page
    // table at 0x1100 entries or fewer.
    if (c > 0x10FFFF)
        return false;
    return m_impl->page(face, c).advance[c & 0xFF] >= 0;
}

// A missing character gives 0, the same as a zero-width one; has_glyph() tells them apart.
float FaceLibrary::advance_em(FaceId face, char32_t c)
{
    if (c > 0x10FFFF)
        return 0;
    float a = m_impl->page(face, c).advance[c & 0xFF];
    return a < 0 ? 0 : a;
}

// `page` is the character shifted right by 8. The 256 entries are raw, so the caller meets the
// negative marks that advance_em() turns into 0.
float const* FaceLibrary::advance_page(FaceId face, uint32_t page)
{
    return m_impl->page(face, static_cast<char32_t>(page) << 8).advance.data();
}

VerticalMetrics const& FaceLibrary::metrics(FaceId face) const
{
    return m_impl->faces[static_cast<size_t>(face)].metrics;
}

float FaceLibrary::real_dimension_em(FaceId face) const
{
    return m_impl->faces[static_cast<size_t>(face)].real_dimension;
}

}

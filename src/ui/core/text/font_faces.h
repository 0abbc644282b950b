#pragma once

// The font files embedded in the program and their metrics, read with
// FreeType. Layout measures text from these metrics alone (unhinted advances
// scaled linearly), so a width never depends on which sizes happen to be
// baked into the glyph atlas, and a text measured before its glyphs are baked
// measures the same afterwards.

#include <cstdint>
#include <memory>
#include <span>

namespace ui {

enum class FaceId : uint8_t {
    InterRegular,
    InterMedium,
    InterSemiBold,
    InterBold,
    InterExtraBold,
    InterItalic,
    InterMediumItalic,
    InterSemiBoldItalic,
    InterBoldItalic,
    InterExtraBoldItalic,
    DejaVuSans,
    DejaVuSansMono,
};
inline constexpr int face_count = 12;

enum class FontFamily : uint8_t {
    Proportional,
    Monospace,
};

// The embedded face that serves a family, weight ("wght" 100..900) and slant:
// the nearest of the five static Inter weights 400..800, or the monospace face.
FaceId face_for(FontFamily family, uint16_t weight, bool italic);

// The face that takes over glyphs the given face lacks, or the face itself
// when there is no further fallback.
FaceId fallback_face(FaceId face);

std::span<unsigned char const> face_bytes(FaceId face);

struct VerticalMetrics {
    // All in ems, ascent and descent both positive.
    float ascent { 0 };
    float descent { 0 };
    float line_gap { 0 };
};

class FaceLibrary {
public:
    // The process-wide library, loaded on first use. UI thread only.
    static FaceLibrary& instance();

    ~FaceLibrary();

    bool has_glyph(FaceId face, char32_t c);
    // The unhinted advance of a character in ems; 0 when the face lacks it.
    float advance_em(FaceId face, char32_t c);
    // The advances in ems of the 256 characters from `page` << 8 on, a
    // negative entry for a character the face lacks: what layout reads for
    // a run of characters of one page without a lookup each.
    float const* advance_page(FaceId face, uint32_t page);
    VerticalMetrics const& metrics(FaceId face) const;
    // Ascender minus descender over the em, which is what FreeType's "real
    // dimension" size request scales to the requested pixel height.
    float real_dimension_em(FaceId face) const;

private:
    FaceLibrary();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}

/*
 * Decides which typed characters count as emoji and turns them into RGBA pictures with FreeType.
 * The constructor opens a colour font, selects its first bitmap size and derives metrics in ems; a
 * null face afterwards means that there is no usable font, and the lookups and render() test for
 * it. render() loads one glyph, copies its bitmap, scales the copy and converts the pixels.
 */
#include "ui/core/text/emoji_font.h"

#include "log/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace ui {

namespace {

// Tried in this order; the first file that FreeType opens is the one used.
char const* const emoji_font_paths[] = {
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/noto/NotoColorEmoji.ttf",
};

// Characters of the Basic Multilingual Plane whose default presentation is
// emoji (Unicode's Emoji_Presentation property), as inclusive ranges.
constexpr char32_t emoji_presentation_bmp[][2] = {
    { 0x231A, 0x231B }, { 0x23E9, 0x23EC }, { 0x23F0, 0x23F0 }, { 0x23F3, 0x23F3 }, { 0x25FD, 0x25FE },
    { 0x2614, 0x2615 }, { 0x2648, 0x2653 }, { 0x267F, 0x267F }, { 0x2693, 0x2693 }, { 0x26A1, 0x26A1 },
    { 0x26AA, 0x26AB }, { 0x26BD, 0x26BE }, { 0x26C4, 0x26C5 }, { 0x26CE, 0x26CE }, { 0x26D4, 0x26D4 },
    { 0x26EA, 0x26EA }, { 0x26F2, 0x26F3 }, { 0x26F5, 0x26F5 }, { 0x26FA, 0x26FA }, { 0x26FD, 0x26FD },
    { 0x2705, 0x2705 }, { 0x270A, 0x270B }, { 0x2728, 0x2728 }, { 0x274C, 0x274C }, { 0x274E, 0x274E },
    { 0x2753, 0x2755 }, { 0x2757, 0x2757 }, { 0x2795, 0x2797 }, { 0x27B0, 0x27B0 }, { 0x27BF, 0x27BF },
    { 0x2B1B, 0x2B1C }, { 0x2B50, 0x2B50 }, { 0x2B55, 0x2B55 },
};

}

// `next` is the character after `c` and matters only up to U+FFFF. U+2764 alone is in no range and
// gives false, but followed by U+FE0F it gives true; even a digit does.
bool has_emoji_presentation(char32_t c, char32_t next)
{
    // Tag characters (which spell flags of regions) draw nothing.
    if (c > 0xFFFF)
        return !(c >= 0xE0000 && c <= 0xE007F);
    // Nothing below the first range is an emoji on its own: most text ends
    // here.
    if (next == 0xFE0F || c < emoji_presentation_bmp[0][0])
        return next == 0xFE0F;
    for (auto const& r : emoji_presentation_bmp) {
        if (c >= r[0] && c <= r[1])
            return true;
    }
    return false;
}

// The face belongs to the library, so it has to be released first.
struct EmojiFont::Impl {
    FT_Library library { nullptr };
    FT_Face face { nullptr };
    int strike_height { 0 };
};

EmojiFont& EmojiFont::instance()
{
    static EmojiFont font;
    return font;
}

EmojiFont::EmojiFont()
    : m_impl(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&m_impl->library) != 0)
        return;
    for (auto const* path : emoji_font_paths) {
        if (FT_New_Face(m_impl->library, path, 0, &m_impl->face) == 0)
            break;
        // Keeps the pointer null after a failed attempt, since null is the test for having no
        // font.
        m_impl->face = nullptr;
    }
    auto* face = m_impl->face;
    // The order matters: the null test guards the macro, and the size count guards selecting size
    // 0 and reading available_sizes[0] below.
    if (!face || !FT_HAS_COLOR(face) || face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
        logging::logger(logging::ui).info("no colour emoji font found; emoji in text fields show as boxes");
        if (face)
            FT_Done_Face(face);
        // Cleared after the release so that the destructor does not free the face a second time.
        m_impl->face = nullptr;
        return;
    }
    float ppem = static_cast<float>(face->size->metrics.y_ppem);
    m_impl->strike_height = face->available_sizes[0].height;
    // FreeType gives the ascender in 1/64 pixel. Dividing pixels by ppem gives ems: a bitmap 125
    // pixels wide at 100 ppem advances 1.25.
    float ascent = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    m_metrics.advance = static_cast<float>(face->available_sizes[0].width) / ppem;
    m_metrics.width = static_cast<float>(face->available_sizes[0].width) / ppem;
    m_metrics.height = static_cast<float>(face->available_sizes[0].height) / ppem;
    m_metrics.top = ascent / ppem;
}

EmojiFont::~EmojiFont()
{
    if (m_impl->face)
        FT_Done_Face(m_impl->face);
    if (m_impl->library)
        FT_Done_FreeType(m_impl->library);
}

bool EmojiFont::available() const
{
    return m_impl->face != nullptr;
}

bool EmojiFont::has_glyph(char32_t c)
{
    // Index 0 is FreeType's answer for a character that the font lacks.
    return m_impl->face && FT_Get_Char_Index(m_impl->face, c) != 0;
}

// Gives nothing without a font, for a height outside 1 to 1024, for a missing glyph, or when the
// glyph does not end up as a non-empty BGRA bitmap.
std::optional<ImageData> EmojiFont::render(char32_t c, int height)
{
    auto* face = m_impl->face;
    if (!face || height <= 0 || height > 1024)
        return std::nullopt;
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0)
        return std::nullopt;
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return std::nullopt;
    FT_Bitmap const& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0)
        return std::nullopt;
    int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    // Resize the premultiplied pixels (which interpolate correctly), then
    // turn BGRA premultiplied into straight RGBA.
    std::vector<uint8_t> source(static_cast<size_t>(w) * h * 4);
    // Rows are copied singly because pitch, the distance between rows in bytes, may differ from w
    // * 4. The resize below is told stride 0, meaning tightly packed rows.
    for (int y = 0; y < h; ++y)
        std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch, w * 4, source.data() + static_cast<size_t>(y) * w * 4);
    int out_h = height;
    // Keeps the proportions: a 136 x 128 bitmap at height 32 becomes 34 wide. A very narrow one
    // still gets one pixel.
    int out_w = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * height / h)));
    ImageData image;
    image.width = out_w;
    image.height = out_h;
    image.rgba.resize(static_cast<size_t>(out_w) * out_h * 4);
    stbir_resize_uint8(source.data(), w, h, 0, image.rgba.data(), out_w, out_h, 0, 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        uint8_t b = image.rgba[i], g = image.rgba[i + 1], r = image.rgba[i + 2], a = image.rgba[i + 3];
        // Adding a / 2 rounds to nearest: v = 64 with a = 128 gives 16384 / 128 = 128. The cap
        // stops a colour above its alpha from wrapping, and zero alpha skips the division.
        auto unmultiply = [a](uint8_t v) { return a == 0 ? uint8_t(0) : static_cast<uint8_t>(std::min(255, (v * 255 + a / 2) / a)); };
        image.rgba[i] = unmultiply(r);
        image.rgba[i + 1] = unmultiply(g);
        image.rgba[i + 2] = unmultiply(b);
    }
    return image;
}

}

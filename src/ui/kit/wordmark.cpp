/*
 * Draws the product name letter by letter in a gradient, and shortens other text by searching for
 * the longest prefix whose measured width fits.
 */
#include "ui/kit/wordmark.h"

#include "ui/core/text/utf8.h"
#include "ui/core/ui.h"
#include "ui/core/widgets.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/palette.h"

namespace ui::kit {

namespace {

constexpr std::string_view product_word = "Moravine";
constexpr std::string_view ellipsis = "…";

}

Response wordmark(Ui& ui, float size)
{
    auto const& p = theme::active_palette();
    LayoutJob job;
    auto n = product_word.size();
    for (size_t i = 0; i < n; ++i) {
        // Eight letters give steps of 1/7, from 0 at the first to 7/7 at the last. Each letter is
        // cut as one byte, so the word must be ASCII and longer than one letter.
        auto format = TextFormat::simple(size, 800, Color::lerp(p.accent_start, p.accent_end, float(i) / float(n - 1)));
        format.letter_spacing = -0.02f * size;
        job.append(product_word.substr(i, 1), 0, format);
    }
    return galley_label(ui, ui.ctx().layout(job));
}

std::string elide(Context& ctx, std::string_view text, float size, uint16_t weight, float max_width)
{
    auto fits = [&](std::string_view candidate) {
        return text_galley(ctx, candidate, size, weight, Color::white())->size().x <= max_width;
    };
    if (fits(text))
        return std::string(text);
    auto chars = utf8::decode_all(text);
    auto candidate = [&](size_t k) { return utf8::encode(std::u32string_view(chars).substr(0, k)) + std::string(ellipsis); };
    size_t lo = 0, hi = chars.size();
    while (lo < hi) {
        // Rounded up so that the range shrinks each time: with lo 4 and hi 5, rounding down would
        // test 4 forever.
        size_t mid = (lo + hi + 1) / 2;
        if (fits(candidate(mid)))
            lo = mid;
        else
            hi = mid - 1;
    }
    // When no prefix fits, lo is 0 and the ellipsis comes back alone, however narrow the width.
    return candidate(lo);
}

Response elided_label(Ui& ui, std::string_view text, float size, uint16_t weight, Color colour, float max_width)
{
    return label(ui, elide(ui.ctx(), text, size, weight, max_width), TextFormat::simple(size, weight, colour));
}

}

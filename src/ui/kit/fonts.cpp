/*
 * Prepares a context's fonts and styles at start. install_fonts checks the embedded faces, then
 * has the visuals written and after them the text styles. apply_text_styles changes the dark and
 * the light style alike and finishes by choosing the wide density.
 */
#include "ui/kit/fonts.h"

#include "log/log.h"
#include "ui/core/context.h"
#include "ui/core/text/font_faces.h"
#include "ui/kit/theme.h"

namespace ui::theme {

// The order is the contract, and the compiler can't check it: swapping the first two entries would
// set headings at 15 and body text at 18.
std::array<FontId, text_style_count> text_styles()
{
    // Indexed by TextStyle.
    return {
        FontId { 18, FontFamily::Proportional },
        FontId { 15, FontFamily::Proportional },
        FontId { 14, FontFamily::Proportional },
        FontId { 12, FontFamily::Proportional },
        FontId { 13, FontFamily::Monospace },
    };
}

void install_fonts(Context& ctx)
{
    // The faces are embedded and served by the core's face library, with
    // Inter first for every proportional weight. An empty face would only
    // show up as invisible text, so say so once at start.
    for (auto face : { FaceId::InterRegular, FaceId::InterMedium, FaceId::InterSemiBold, FaceId::InterBold, FaceId::InterExtraBold }) {
        // A missing face is logged and the setup carries on with the remaining steps.
        if (face_bytes(face).empty())
            logging::logger(logging::ui).error("embedded font face {} is missing", static_cast<int>(face));
    }
    apply_visuals(ctx);
    apply_text_styles(ctx);
}

void apply_text_styles(Context& ctx)
{
    for (auto theme : { SystemTheme::Dark, SystemTheme::Light }) {
        // Starting from a copy of the current style keeps the fields that aren't set below, such
        // as the visuals written just before.
        Style style = ctx.style_for(theme);
        style.text_styles = text_styles();
        style.spacing.menu_margin = Margin::same(8);
        style.spacing.indent = 18;
        // This replaces the whole scroll style, so a member left out here takes its default and
        // not the value from the copy.
        style.spacing.scroll = ScrollStyle {
            .floating = true,
            .bar_width = 7,
            .handle_min_length = 24,
            .bar_inner_margin = 2,
            .bar_outer_margin = 0,
            .floating_width = 5,
            .floating_allocated_width = 0,
            .foreground_color = true,
            .dormant_background_opacity = 0,
            .active_background_opacity = 0.4f,
            .interact_background_opacity = 0.7f,
            .dormant_handle_opacity = 0,
            .active_handle_opacity = 0.6f,
            .interact_handle_opacity = 1.0f,
        };
        style.selectable_labels = false;
        ctx.style_for(theme) = std::move(style);
    }
    // Because of this call, running the function again also puts a narrow layout back to the wide
    // one.
    apply_density(ctx, Density::Wide);
}

}

#pragma once

// Text that behaves like a hyperlink, and the legal footer row of the
// sign-in screen and the settings page.

#include "app/app.h"
#include "ui/core/color.h"
#include "ui/core/ui.h"

#include <string>
#include <string_view>

namespace ui {

// The maker's imprint page, fixed at build time.
inline constexpr std::string_view imprint_url = "https://moravine.example/imprint";

// A label that senses clicks and keyboard activation; true when activated.
bool link_label(Ui& ui, std::string_view text, float size, Color colour);

// The width the footer row needs: its five pieces at 12 points and four
// gaps of 6.
float legal_links_width(Context& ctx);

// "Privacy notice" · "Terms of use" · "Imprint", centred; each opens its page.
void legal_links(app::App& app, Ui& ui);

// The service's own pages, built from base_url as configured.
std::string privacy_url(app::App const& app);
std::string terms_url(app::App const& app);

}

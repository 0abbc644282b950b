#pragma once

// The one view the window draws each frame: the backdrop, the screen that
// fills the window, the banners above it and the overlays that float above
// everything (the status toast and the drop hint).

#include "app/app.h"
#include "ui/core/ui.h"

namespace ui {

// Which screen fills the window, decided before anything else is drawn.
enum class RootScreen : std::uint8_t {
    Restoring,
    SignIn,
    SignUp,
    PasswordReset,
    ChooseUsername,
    // Everything of a signed-in account: home, a conversation, settings,
    // the admin panel or the call screen.
    SignedIn,
};

RootScreen choose_root_screen(app::App const& app);

// Below 640 points the window is narrow; 640 itself is wide.
inline constexpr float narrow_below = 640;
inline bool is_narrow_width(float width) { return width < narrow_below; }

// Stores the width class and rewrites the spacing preset, only when the
// class changed.
void update_width_class(app::App& app, Context& ctx, bool narrow);

// The App clock's wall time in whole seconds since 1970 (UTC).
std::int64_t unix_now(app::App const& app);

// Whether the e-mail reminder banner is due at `now_unix` (seconds).
bool email_reminder_due(app::App const& app, std::int64_t now_unix);

void draw_root(app::App& app, Ui& ui);

}

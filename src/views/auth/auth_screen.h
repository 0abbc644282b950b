#pragma once

// The frame every signed-out screen stands in: a centred column at most 400
// wide in a vertical scroll area, holding one rounded card with a soft
// shadow; and the pieces several of those screens share.

#include "app/app.h"
#include "ui/core/ui.h"

#include <string_view>

namespace ui {

enum class AuthPage : std::uint8_t {
    SignIn,
    SignUp,
    ChooseUsername,
    PasswordReset,
};

// The measures of the column for a panel width, computed every frame.
struct AuthColumn {
    bool narrow { false };
    float width { 400 };
    // The card's inner margins.
    float margin_x { 34 };
    float margin_y { 36 };
    float content_width() const { return width - 2 * margin_x; }
};

AuthColumn auth_column(float panel_width);
// The space above the card for the scroll area's visible height: it
// shrinks, down to 24, so that a tall card and the 30 below it still end
// above the bottom edge; a card taller than that scrolls.
float auth_top_space(bool narrow, float visible_height, float card_height = 0);

// The responsive container of one page, inside the central panel.
void auth_screen(app::App& app, Ui& ui, AuthPage page);
// The restoring screen's badge and spinner.
void restoring_screen(Ui& ui);

// The product badge at the top of every auth screen.
void logo_badge(Ui& ui, float size);
// A centred question and a link; the link shows the sign-up screen (or
// leaves it) and clears both error boxes.
void question_link_row(app::App& app, Ui& ui, float content_width, std::string_view question, std::string_view link,
    bool show_sign_up);
// The red box of a failed request.
void auth_error_box(Ui& ui, std::string_view text);
// "or" between two lines.
void or_divider(Ui& ui, float content_width);
// The outside-provider button; a click starts the browser sign-in.
void auth_button(app::App& app, Ui& ui, float width, std::string_view label);
void paint_google_mark(Painter& painter, Rect rect);

// A form's main button, 48 high across the content width; true when it was
// clicked while enabled.
bool auth_main_button(Ui& ui, std::string_view label, float width, bool enabled);
// Space, "or", space and the outside-provider button under a form.
void provider_sign_in(app::App& app, Ui& ui, float width, std::string_view label);

// The username availability line under a username field.
void username_hint_line(Ui& ui, std::optional<std::string> const& hint, bool ok);

// Moves the keyboard focus to the field with this GUI id; the frame that
// follows draws it focused.
void move_focus(Ui& ui, std::string_view id);

// Enter was pressed in this frame and the field gave the focus up in it:
// single-line fields give the focus up on Enter.
bool submitted_by_enter(Ui& ui, Response const& field);


// The pages inside the card; each fixes its own width to the content width.
void sign_in_page(app::App& app, Ui& ui, AuthColumn const& column);
void sign_up_page(app::App& app, Ui& ui, AuthColumn const& column);
void choose_username_page(app::App& app, Ui& ui, AuthColumn const& column);
void reset_password_page(app::App& app, Ui& ui, AuthColumn const& column);

}

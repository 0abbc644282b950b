#pragma once

// The bottom panel of an open conversation: reply bar, input row (attach
// button, emoji button, the multi-line text field and Send) and the keys
// that send. Everything it changes ends in an App method or an App field.

#include "app/app.h"
#include "ui/core/response.h"
#include "ui/core/ui.h"

#include <string>

namespace chat {

// The id of the composer's text field; tests and other views find it by it.
inline constexpr char composer_field_name[] = "composer-field";

// The longest message the service takes, in characters.
inline constexpr std::size_t message_char_limit = 4000;

enum class Layout : uint8_t {
    Wide,
    Narrow,
};

// What the keys of a frame asked of the composer before the field saw them.
struct ComposerKeys {
    // Enter without Shift (and without Ctrl): send after the field is drawn.
    bool send { false };
    // Enter or Escape taken for the open mention box.
    bool mention_enter { false };
    bool mention_escape { false };
};

// Takes this frame's Enter (and, while the mention box is open, Escape)
// out of the input so that the field never sees them; Shift+Enter stays
// for the field, which inserts a line break at its cursor.
ComposerKeys take_composer_keys(ui::Context& ctx, bool mention_box_open);

// The bottom panel "composer" and the typing pill over it. The entry the
// conversation frame calls once per frame while a conversation is open.
void composer_panel(app::App& app, ui::Ui& ui);
inline void composer(app::App& app, ui::Ui& ui) { composer_panel(app, ui); }

// The panel's content: reply bar, then the input row.
void composer_frame(app::App& app, ui::Ui& ui);
void composer_input_row(app::App& app, Layout layout, ui::Ui& ui);

// The multi-line field bound to `text`, one row at rest and growing with
// its lines; the caller paints its frame.
ui::Response composer_text_edit(float width, app::ChatTarget const& target, std::string& text, ui::Id field_id,
    ui::Ui& ui);

// In place of the composer for a peer who does not take messages from
// this account: the bottom panel "composer" with the notice below.
void messaging_blocked_panel(app::App& app, ui::Ui& ui, std::string const& peer_key);
// What the user can do: a line, and for an account key either the waiting
// line of a sent request or the "Add as contact" button.
void messaging_blocked_notice(std::string const& peer_key, app::App& app, ui::Ui& ui);

// The reply bar's row; true when its cancel button was clicked.
bool reply_bar(app::ReplyDraft const& reply, ui::Ui& ui);

// The excerpt as the reply bar shows it: on one line.
std::string one_line(std::string_view text);

}

/*
 * Offers three kinds of attachment as buttons and starts the matching picker. attach_dialog draws
 * the sheet and remembers the button clicked, then passes it to run_attach_choice, which calls the
 * App. The returned DialogStep tells the caller whether the sheet stays open.
 */
#include "views/dialogs/attach_dialog.h"

#include "ui/kit/palette.h"
#include "ui/kit/push_buttons.h"
#include "views/dialogs/dialog_host.h"

#include <optional>

namespace ui {

using icons::Icon;

void run_attach_choice(app::App& app, AttachChoice choice)
{
    switch (choice) {
    case AttachChoice::Photo:
        app.pick_media_to_attach(app.gui(), app::MediaKind::Pictures);
        break;
    case AttachChoice::Video:
        app.pick_media_to_attach(app.gui(), app::MediaKind::Videos);
        break;
    case AttachChoice::File:
        app.pick_files_to_attach(app.gui());
        break;
    }
}

DialogStep attach_dialog(app::App& app, Ui& ui, float width)
{
    auto const& p = theme::active_palette();
    bool close = false;
    dialog_title_bar(ui, "Attach", close);

    struct Choice {
        Icon icon;
        char const* label;
        AttachChoice choice;
    };
    // The buttons appear in the order of this table. A new kind needs an entry here and a case in
    // run_attach_choice, or its button would close the sheet without opening a picker.
    static constexpr Choice choices[] = {
        { Icon::Image, "Photo", AttachChoice::Photo },
        { Icon::Video, "Video", AttachChoice::Video },
        { Icon::File, "File", AttachChoice::File },
    };
    std::optional<AttachChoice> chosen;
    float space = 14;
    for (auto const& c : choices) {
        ui.add_space(space);
        // The first button stands 14 below the title bar, the others 8 apart.
        space = 8;
        if (kit::secondary_button(ui, c.icon, c.label, 46, kit::Width::Fixed, width, p.text).clicked)
            chosen = c.choice;
    }
    // Acted on after the buttons are drawn; the sheet closes either way.
    if (chosen) {
        run_attach_choice(app, *chosen);
        ui.ctx().request_repaint();
        return DialogStep::Done;
    }
    return close ? DialogStep::Done : DialogStep::Open;
}

}

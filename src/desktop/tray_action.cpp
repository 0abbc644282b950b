/*
 * Folds queued tray requests into one: Show, Show, Quit, Show returns Quit and leaves one Show
 * queued.
 */
#include "desktop/tray_action.h"

namespace desktop {

std::optional<TrayAction> poll_tray_actions(Receiver<TrayAction>& actions)
{
    std::optional<TrayAction> seen;
    while (auto action = actions.try_receive()) {
        if (*action == TrayAction::Quit)
            return TrayAction::Quit;
        seen = TrayAction::Show;
    }
    return seen;
}

}

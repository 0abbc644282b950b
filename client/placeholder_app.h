#pragma once

// What the window shows until the application core is plugged in: the
// brand mark and the name, drawn with the UI core.

#include "ui/shell/shell.h"

namespace client {

class PlaceholderApp final : public ui::shell::Application {
public:
    void ui(ui::Context& ctx, ui::Ui& root) override;
};

}

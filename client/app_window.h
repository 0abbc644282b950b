#pragma once

// The App as the window shell's application: every frame the App's logic,
// then its view. The App is dropped before the window closes, so that the
// textures it releases are freed while the graphics context still exists.

#include "app/app.h"
#include "client/shell_gui.h"
#include "ui/shell/shell.h"

#include <memory>

namespace client {

class AppWindow final : public ui::shell::Application {
public:
    AppWindow(std::unique_ptr<app::App> app, std::shared_ptr<ShellGui> gui);
    ~AppWindow() override;

    void logic(ui::Context& ctx) override;
    void ui(ui::Context& ctx, ui::Ui& root) override;

    app::App& app() { return *m_app; }

private:
    std::unique_ptr<app::App> m_app;
    std::shared_ptr<ShellGui> m_gui;
};

}

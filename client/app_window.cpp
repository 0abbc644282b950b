/*
 * Runs the App and its view as the window shell's application.
 */
#include "client/app_window.h"

#include "views/root/root.h"

namespace client {

AppWindow::AppWindow(std::unique_ptr<app::App> app, std::shared_ptr<ShellGui> gui)
    : m_app(std::move(app))
    , m_gui(std::move(gui))
{
}

AppWindow::~AppWindow()
{
    // The App may still use the gui while it is destroyed, so detach comes second.
    m_app.reset();
    m_gui->detach();
}

void AppWindow::logic(ui::Context&)
{
    m_gui->begin_frame();
    m_app->logic(*m_gui);
}

void AppWindow::ui(ui::Context&, ui::Ui& root)
{
    ui::draw_root(*m_app, root);
}

}

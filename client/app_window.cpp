#include "client/app_window.h"

#include "client/connection_status.h"
#include "client/start_view.h"

namespace client {

namespace {

// The App's per-frame logic. Until the App has its own frame cycle, the one
// per-frame step it already offers is taken: decoded pictures enter it.
template<typename App>
void run_frame_logic(App& app, app::GuiContext& gui)
{
    if constexpr (requires { app.logic(gui); })
        app.logic(gui);
    else
        app.take_decoded_images();
}

}

AppWindow::AppWindow(std::unique_ptr<app::App> app, std::shared_ptr<ShellGui> gui)
    : m_app(std::move(app))
    , m_gui(std::move(gui))
{
}

AppWindow::~AppWindow()
{
    m_app.reset();
    m_gui->detach();
}

void AppWindow::logic(ui::Context&)
{
    m_gui->begin_frame();
    run_frame_logic(*m_app, *m_gui);
}

void AppWindow::ui(ui::Context& ctx, ui::Ui& root)
{
    // The views replace this start view once they exist.
    draw_start_view(ctx, root, connection_status_line(*m_app));
}

}

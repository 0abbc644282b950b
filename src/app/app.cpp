#include "app/app.h"

#include "app/theme_names.h"
#include "log/log.h"

namespace app {

void log_graphics_error(std::string_view error)
{
    logging::logger(logging::app).error("graphics error, carrying on: {}", error);
}

App::App(AppServices services, net::Sender<ShowWindow> show_tx, net::Receiver<ShowWindow> show_rx)
    : show_window_rx(std::move(show_rx))
    , show_window_tx(std::move(show_tx))
    , m_services(std::move(services))
{
}

App::~App() = default;

std::unique_ptr<App> App::create(AppServices services)
{
    if (!services.clock)
        services.clock = std::make_shared<SystemClock>();
    if (!services.calls)
        services.calls = std::make_shared<NullCalls>();
    if (!services.spawn_thread)
        services.spawn_thread = spawn_detached_thread;
    auto gui = services.gui;
    auto desktop = services.desktop;

    // 1. Fonts first, before anything is drawn.
    gui->install_fonts();

    // 2. Graphics device errors are logged instead of ending the program.
    if (services.graphics_error_hook)
        services.graphics_error_hook(log_graphics_error);

    // 3. A second start of the program asks this one to show its window.
    auto instance_show = desktop->spawn_instance_listener(gui);

    // 4. The show-window queue; toasts and incoming calls get copies of its
    //    sending end.
    auto [show_tx, show_rx] = net::make_channel<ShowWindow>();
    std::unique_ptr<App> app(new App(std::move(services), std::move(show_tx), std::move(show_rx)));
    app->instance_show = std::move(instance_show);

    // 5. Settings.
    app->config = desktop->load_config();

    // 6. The network client.
    if (app->m_services.start_net)
        app->net = app->m_services.start_net(gui);

    // 7. The sign-in form starts with the last sign-in name.
    app->sign_in_login = app->config.last_email;

    // 8. The desktop's autostart entry wins over the stored setting.
    app->config.start_with_system = desktop->autostart_enabled();

    // 9 and 10. An unknown stored theme is replaced (in memory only; the
    //    file keeps it until the next save) and the theme applied.
    if (!is_theme_name(app->config.theme))
        app->config.theme = "system";
    gui->apply_theme(app->config.theme);

    // 11. The stored session token is loaded on its own thread; while it is
    //     awaited the root view shows a waiting page. Without the thread the
    //     sign-in page shows at once.
    {
        auto [token_tx, token_rx] = net::make_channel<std::optional<std::string>>();
        if (desktop->start_token_loader(std::move(token_tx), gui)) {
            app->stored_token = std::move(token_rx);
            app->account.auth_busy = true;
            app->account.restoring_session = true;
        }
    }

    // 12.
    app->theme = app->config.theme;

    // 13. The picture decoder.
    {
        auto [job_tx, job_rx] = net::make_channel<ImageJob>();
        auto [result_tx, result_rx] = net::make_channel<DecodedImage>();
        auto body = [jobs = std::make_shared<net::Receiver<ImageJob>>(std::move(job_rx)),
                        results = std::make_shared<net::Sender<DecodedImage>>(std::move(result_tx)), gui]() mutable {
            image_decoder_thread(std::move(*jobs), std::move(*results), gui);
        };
        auto started = app->m_services.spawn_thread("decode", std::move(body));
        if (!started) {
            logging::logger(logging::app).warn("could not start the picture decoder: {}", started.error());
        } else {
            app->image_jobs = std::move(job_tx);
            app->decoded_images = std::move(result_rx);
        }
    }

    // 14. The tray icon, when the desktop has one.
    app->tray = desktop->create_tray(gui);

    return app;
}

void App::show_status(GuiContext& gui, std::string text, StatusKind kind)
{
    status.text = std::move(text);
    status.kind = kind;
    status.expires_at = gui.input_time() + status_duration_seconds;
}

void App::show_status_text(GuiContext& gui, std::string_view text, StatusKind kind)
{
    show_status(gui, std::string(text), kind);
}

void App::queue_status(std::string text, StatusKind kind)
{
    queued_status = QueuedStatus { std::move(text), kind };
}

void App::toggle_mute(std::string const& key)
{
    // The service keeps the mute; without the session nothing would change.
    if (refuse_unless_connected())
        return;
    bool muted = !account.muted_users.erase(key);
    if (muted)
        account.muted_users.insert(key);
    send_ws(protocol::client::MuteUser { key, muted });
}

void App::send(NetCommand command)
{
    if (net)
        net->send(std::move(command));
}

void App::send_ws(protocol::ClientMessage message)
{
    // A refusal answers the newest message that could be refused: once
    // something else is sent, it may be that message's.
    bool const quiet = std::holds_alternative<protocol::client::Ping>(message)
        || std::holds_alternative<protocol::client::Typing>(message);
    if (!quiet)
        account.deletion_awaited.reset();
    send(ws(std::move(message)));
}

void App::send_rest(RestRequest request)
{
    // Requests whose answer is a fresh room list or unread summary carry
    // their number in sending order, for AnswerOrder.
    std::visit(
        [&](auto& kind) {
            if constexpr (requires { kind.asked; })
                kind.asked = account.answer_order.next_request();
        },
        request);
    send(Rest { std::move(request) });
}

}

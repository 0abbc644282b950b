/*
 * Builds an App over in-memory desktop services and a real network client, then steps it by hand:
 * its logic advances only when a frame is drawn. Each frame runs the App's logic before the views,
 * so answers from the network thread show up as frames pass. Input goes to the screen first, and
 * settle_input then draws a few more frames while a repaint is wanted. Waiting is built on
 * run_until, to which sign-in and room entry hand conditions over App state.
 */
#include "e2e/client.h"

#include "call/calls.h"
#include "call/registry.h"
#include "client/desktop_queues.h"
#include "client/portal_dialogs.h"
#include "client/shell_gui.h"
#include "desktop/link_opener.h"
#include "desktop/login_listener.h"
#include "net/net.h"
#include "records/account.h"
#include "views/root/root.h"

#include <atomic>
#include <thread>

namespace e2e {

// Stands for the window's wake-up: a request for a frame is remembered
// until the next input settles.
class FrameRequests final : public ui::RepaintSignal {
public:
    void request_repaint() override { m_wanted = true; }
    // Only a delay of zero or less counts as a wish for a frame now. A request for 0.5 s from now
    // is dropped, so timed repaints do not prolong settling.
    void request_repaint_after(double seconds) override
    {
        if (seconds <= 0)
            m_wanted = true;
    }
    // Reads and clears in one atomic step, so a request arriving from another thread is either
    // returned here or kept for the next call.
    bool take() { return m_wanted.exchange(false); }

private:
    std::atomic<bool> m_wanted { false };
};

util::Expected<std::unique_ptr<app::BrowserSignIn>, std::string> TestDesktop::start_login_listener(
    std::shared_ptr<app::GuiContext> gui)
{
    // The callback shares ownership of the gui, which therefore stays alive as long as the
    // listener can call it.
    auto listener = desktop::start_login_listener([gui] {
        if (gui)
            gui->request_repaint();
    });
    if (!listener)
        return util::unexpected(listener.error());
    return std::unique_ptr<app::BrowserSignIn>(std::make_unique<client::LoopbackBrowserSignIn>(std::move(*listener)));
}

void TestDesktop::show_file_dialog(app::FileDialogRequest request, std::uint64_t id,
    net::Sender<app::FileDialogReply> replies)
{
    if (!portal) {
        fake.show_file_dialog(std::move(request), id, std::move(replies));
        return;
    }
    client::show_portal_dialog(portal.get(), client::portal_dialog_options(std::move(request), {}), id,
        std::move(replies), {});
}

void TestDesktop::open_url(std::string_view url)
{
    // This list takes every address asked for, before the check, so a refused one appears here but
    // not in opened().
    fake.opened_urls.emplace_back(url);
    desktop::open_url(links, url);
}

// The service is kept by reference and must outlive the client. Members initialise in the header's
// order, which puts m_screen and m_requests ahead of m_gui, built from both.
Client::Client(test_support::TestService const& service, ClientOptions options)
    : m_service(service)
    , m_screen(options.size)
    , m_requests(std::make_shared<FrameRequests>())
    , m_gui(std::make_shared<client::ShellGui>(
          m_screen.ctx(), m_requests, std::move(options.clipboard_text), std::move(options.clipboard_picture)))
    , m_desktop(std::make_shared<TestDesktop>())
    , m_scene(std::move(options.scene))
{
    // Settings and token go into the fake before App::create at the end, because the App starts
    // from them.
    auto& stored = m_desktop->fake.stored_config;
    stored.base_url = options.base_url.empty() ? service.base_url() : options.base_url;
    stored.last_email = options.last_email;
    stored.theme = options.theme;
    m_desktop->fake.stored_token = options.stored_token;
    if (options.portal_dialogs) {
        auto chooser = desktop::portal_file_chooser();
        // A constructor cannot use ASSERT. A missing portal is recorded as a failure, and file
        // dialogs then fall back to the fake's answers.
        EXPECT_TRUE(chooser) << (chooser ? "" : chooser.error());
        if (chooser)
            m_desktop->portal = std::move(*chooser);
    }

    // Supplies a full set of fakes, of which the gui, desktop, clock, network starter and, with an
    // engine, the calls are replaced below.
    app::testing::Harness fakes;
    auto services = fakes.services();
    services.gui = m_gui;
    services.desktop = m_desktop;
    services.clock = std::make_shared<app::SystemClock>();
    net::NetOptions net_options;
    // Several clients run in one process: none may claim the process-wide
    // sender.
    net_options.global_sender = net::GlobalSender::Skip;
    net_options.timings.pause_unit = std::chrono::milliseconds(200);
    if (options.call_engine) {
        // Call control and the network thread have to share one registry. Calls gets a bare
        // pointer, so m_calls keeps the object alive until after the destructor has dropped the
        // App.
        m_calls = std::make_shared<call::Registry>();
        services.calls = std::make_shared<call::Calls>(
            call::CallsOptions { m_calls.get(), m_gui, { std::move(options.call_engine) }, {} });
        net_options.call_hooks = m_calls;
    }
    services.start_net = app::network_client_starter(std::move(net_options));
    m_app = app::App::create(std::move(services));
}

Client::~Client()
{
    // The App lets go of its textures while the headless context still
    // exists.
    m_app.reset();
    // Others may still share the gui, such as the login listener's callback, so it is detached
    // before the screen it was built on goes away.
    m_gui->detach();
}

void Client::frame()
{
    // A frame answers every request made before it.
    m_requests->take();
    m_screen.frame(draw());
}

// Draws first and tests afterwards, so `done` sees the state that frame produced. With a limit of
// zero it returns false without drawing.
bool Client::run_until(std::function<bool()> const& done, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        frame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void Client::run_for(std::chrono::milliseconds span)
{
    // The condition never holds, so the whole span is used up.
    run_until([] { return false; }, span);
}

ui::testkit::Harness::Draw Client::draw()
{
    return [this](ui::Ui& root) {
        m_gui->begin_frame();
        m_app->logic(*m_gui);
        if (m_scene)
            m_scene(*m_app, root);
        else
            ui::draw_root(*m_app, root);
    };
}

// After input the window draws the frames the last one asked for at once,
// as the real loop would, whether a view or the App asked; a change of what
// shows that asks for no frame is caught this way.
void Client::settle_input()
{
    // Three frames at most, so a view that asks for a repaint in every frame cannot hang the test.
    // If the click's frame asks at once and the next asks for nothing, one frame is drawn.
    for (int i = 0; i < 3 && (m_screen.last_output().repaint_after <= 0 || m_requests->take()); ++i)
        frame();
}

bool Client::click(std::string_view label)
{
    // Drops requests left from before the click, so that settling answers only what the click
    // causes.
    m_requests->take();
    if (!m_screen.click(label, draw()))
        return false;
    settle_input();
    return true;
}

bool Client::click_id(std::string_view id)
{
    m_requests->take();
    if (!m_screen.click_id(id, draw()))
        return false;
    settle_input();
    return true;
}

void Client::type(std::string text)
{
    m_screen.type_text(std::move(text));
    frame();
    settle_input();
}

void Client::press(ui::Key key, ui::Modifiers modifiers)
{
    m_screen.key(key, modifiers);
    // Released before the frame is drawn, so the key is not left down for later input.
    m_screen.key_up(key, modifiers);
    frame();
    settle_input();
}

bool Client::fill(std::string_view field_id, std::string text)
{
    // Typing goes to whatever has focus, so nothing is typed when the click misses. Text already
    // in the field is not cleared here.
    if (!click_id(field_id))
        return false;
    type(std::move(text));
    return true;
}

bool Client::has_focus(std::string_view id)
{
    return m_screen.ctx().focused_id() == ui::Id::make(id);
}

bool Client::sign_in_as(std::string_view login)
{
    std::string token = m_service.issue_token(login);
    if (token.empty())
        return false;
    // As the stored-session loader hands a token over.
    m_app->account.auth_busy = true;
    m_app->send(net::command::SignInWithToken { m_app->config.base_url, std::move(token) });
    return run_until([this] { return signed_in(); });
}

bool Client::signed_in() const
{
    auto const& app = *m_app;
    // These parts can arrive in different frames, so all are required. `me` is tested before its
    // id is read for the key.
    return app.account.token && app.account.me && app.account.connection_state == app::ConnectionState::Connected
        && !app.account.rooms.empty() && app.account.my_key == records::account_user_key(app.account.me->id);
}

bool Client::in_room(std::int32_t id)
{
    // The open chat and the joined room are separate state, and one can change before the other.
    return run_until([&] { return m_app->conversation.open_chat.room_id() == id && m_app->account.joined_room == id; });
}

bool Client::history_shown(std::int32_t id)
{
    // A room without messages never satisfies this: the wait runs to its limit and returns false.
    return run_until([&] {
        auto const& app = *m_app;
        return app.conversation.open_chat.room_id() == id && app.account.joined_room == id
            && !app.account.room_messages.empty() && !app.conversation.scroll_to_marker
            && app.conversation.marker_settle_frames == 0;
    });
}

bool Client::enter_general()
{
    return click("General") && history_shown(1);
}

bool both_in_general(Client& alice, Client& bob)
{
    // Runs left to right and stops at the first failure. Each step draws frames for its own client
    // only.
    return alice.sign_in_as("alice") && bob.sign_in_as("bob") && alice.enter_general() && bob.enter_general();
}

bool Client::shows(std::string_view text) const
{
    // Draws nothing itself, so a caller that has just changed state needs a frame() first.
    return m_screen.shows(text);
}

}

/*
 * Implements the test doubles behind the App's service interfaces. Requests are answered from
 * plain fields that a test sets beforehand, and what was asked is kept in the shared journal or in
 * public vectors. Harness ties the fakes to one journal and hands them out through services().
 * Objects that pass into the caller's ownership, such as the tray or the network link, leave a raw
 * pointer behind so the test can still reach them.
 */
#include "app/testing/fakes.h"

#include <fmt/format.h>

#include <algorithm>

namespace app::testing {

void Journal::add(std::string entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> Journal::entries() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made while the lock is held, so a caller can walk it while another thread adds
    // entries.
    return m_entries;
}

std::vector<std::string> Journal::matching(std::string_view prefix) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> found;
    for (auto const& entry : m_entries) {
        if (entry.starts_with(prefix))
            found.push_back(entry);
    }
    return found;
}

void FakeGui::request_repaint_after(std::chrono::milliseconds delay)
{
    delayed_repaints.push_back(delay);
}

void FakeGui::send_viewport_command(ViewportCommand command)
{
    viewport_commands.push_back(std::move(command));
}

void FakeGui::request_attention(Attention attention)
{
    attention_requests.push_back(attention);
}

TextureHandle FakeGui::upload_texture(std::string name, RgbaImage image, Mipmaps mipmaps)
{
    // Written before the moves below, which empty the name and the image. The journal takes and
    // releases its own mutex here, so the two locks are not held together.
    journal->add(fmt::format("upload {} {}x{}", name, image.width, image.height));
    auto texture = std::make_shared<FakeTexture const>(std::move(name), std::move(image), mipmaps);
    std::lock_guard lock(m_uploads_mutex);
    m_uploads.push_back(texture);
    return texture;
}

void FakeGui::apply_theme(std::string_view name)
{
    journal->add(fmt::format("apply_theme {}", name));
}

std::vector<std::shared_ptr<FakeTexture const>> FakeGui::uploads() const
{
    std::lock_guard lock(m_uploads_mutex);
    return m_uploads;
}

// Folds the whole queue into one action. Quit wins wherever it stands: Show, Quit, Show gives
// Quit, and the queue is empty afterwards.
std::optional<TrayAction> FakeTray::poll_actions()
{
    if (queued.empty())
        return std::nullopt;
    bool quit = std::find(queued.begin(), queued.end(), TrayAction::Quit) != queued.end();
    queued.clear();
    return quit ? TrayAction::Quit : TrayAction::Show;
}

bool FakeShowRequests::take_one()
{
    if (pending == 0)
        return false;
    --pending;
    return true;
}

Config FakeDesktop::load_config()
{
    journal->add("load_config");
    return stored_config;
}

void FakeDesktop::save_config(Config const& config)
{
    journal->add("save_config");
    saved_configs.push_back(config);
}

util::Expected<void, std::string> FakeDesktop::start_token_loader(StoredTokenSender sender, std::shared_ptr<GuiContext>)
{
    journal->add("start_token_loader");
    // A refusal returns before the sender is used, so no token message follows the error.
    if (token_thread_fails)
        return util::unexpected(std::string("no threads left"));
    // Either the answer is sent before this call returns, or the sender is parked in token_sender
    // and nothing arrives until the test uses it.
    if (token_arrives_at_once)
        sender.send(stored_token);
    else
        token_sender = std::move(sender);
    return {};
}

void FakeDesktop::save_token(std::string token)
{
    // Copied first, because the next line moves the token away.
    keyring = token;
    saved_tokens.push_back(std::move(token));
}

void FakeDesktop::delete_token()
{
    keyring.reset();
    ++token_deletions;
}

std::unique_ptr<ShowRequests> FakeDesktop::spawn_instance_listener(std::shared_ptr<GuiContext>)
{
    journal->add("spawn_instance_listener");
    auto requests = std::make_unique<FakeShowRequests>();
    // Ownership goes to the caller, so this pointer is valid just as long as the caller keeps the
    // object.
    instance_requests = requests.get();
    return requests;
}

bool FakeDesktop::autostart_enabled()
{
    journal->add("autostart_enabled");
    return autostart;
}

bool FakeDesktop::set_autostart(AutostartChoice choice)
{
    journal->add("set_autostart");
    // The return value is the state in effect, not the one asked for: with autostart off and a
    // failing write, asking for On returns false.
    if (!autostart_write_fails)
        autostart = choice == AutostartChoice::On;
    return autostart;
}

std::unique_ptr<Tray> FakeDesktop::create_tray(std::shared_ptr<GuiContext>)
{
    journal->add("create_tray");
    if (!has_tray)
        return nullptr;
    auto icon = std::make_unique<FakeTray>();
    tray = icon.get();
    return icon;
}

util::Expected<std::unique_ptr<BrowserSignIn>, std::string> FakeDesktop::start_login_listener(std::shared_ptr<GuiContext>)
{
    if (login_listener_fails)
        return util::unexpected(std::string("address in use"));
    // The port is just a number that the fake reports back; nothing listens on it here.
    auto listener = std::make_unique<FakeBrowserSignIn>(40123);
    browser_sign_in = listener.get();
    return std::unique_ptr<BrowserSignIn>(std::move(listener));
}

void FakeDesktop::open_url(std::string_view url)
{
    opened_urls.emplace_back(url);
}

void FakeDesktop::show_toast(std::string title, std::string body, net::Sender<ShowWindow> on_click)
{
    // Both vectors grow together, so toast_senders[i] is the click channel of toasts[i].
    toasts.push_back({ std::move(title), std::move(body) });
    toast_senders.push_back(std::move(on_click));
}

namespace {

// Takes the oldest scripted answer. Without one the result is empty, which the single-path dialogs
// report as nullopt, just like a scripted empty answer.
std::vector<std::filesystem::path> next_answer(std::deque<std::vector<std::filesystem::path>>& answers)
{
    if (answers.empty())
        return {};
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}

std::vector<std::filesystem::path> FakeDesktop::pick_files(std::string_view title, std::optional<FileFilter> filter)
{
    dialog_calls.push_back({ "files", std::string(title), std::move(filter), {} });
    return next_answer(dialog_answers);
}

std::optional<std::filesystem::path> FakeDesktop::pick_file(std::string_view title, std::optional<FileFilter> filter)
{
    dialog_calls.push_back({ "file", std::string(title), std::move(filter), {} });
    auto answer = next_answer(dialog_answers);
    if (answer.empty())
        return std::nullopt;
    // The whole answer has been taken off the queue, so further paths in it are dropped and do not
    // serve the next dialog.
    return answer.front();
}

std::optional<std::filesystem::path> FakeDesktop::pick_save_path(std::string_view title, std::string_view default_name)
{
    dialog_calls.push_back({ "save", std::string(title), std::nullopt, std::string(default_name) });
    auto answer = next_answer(dialog_answers);
    if (answer.empty())
        return std::nullopt;
    return answer.front();
}

void FakeDesktop::show_file_dialog(FileDialogRequest request, std::uint64_t id, net::Sender<FileDialogReply> replies)
{
    // Unless dialogs are held, the base class handles the request. The held path does not call the
    // pick functions, so it has to record the dialog itself.
    if (!hold_dialogs) {
        DesktopServices::show_file_dialog(std::move(request), id, std::move(replies));
        return;
    }
    dialog_calls.push_back({ request.kind == FileDialogKind::Save ? "save"
                                 : request.kind == FileDialogKind::OpenOne ? "file" : "files",
        request.title, request.filter, request.default_name });
    // The request is moved last, after its fields were copied into the call record. The id stays
    // with the sender so that answer() can return it in the reply.
    held_dialogs.push_back({ std::move(request), id, std::move(replies) });
}

std::vector<net::NetEvent> RecordingNet::take_events()
{
    // The exchange leaves the queue empty, so each event is handed out once.
    return std::exchange(events, {});
}

// The journal is declared before the fakes in Harness and therefore exists when they are built
// from it.
Harness::Harness()
    : journal(std::make_shared<Journal>())
    , gui(std::make_shared<FakeGui>(journal))
    , desktop(std::make_shared<FakeDesktop>(journal))
    , clock(std::make_shared<ManualClock>())
{
}

AppServices Harness::services()
{
    AppServices services;
    services.gui = gui;
    services.desktop = desktop;
    services.calls = std::make_shared<NullCalls>();
    services.clock = clock;
    // The lambdas capture `this`, so the Harness must outlive the returned services and stay at
    // the same address. `net` remains null until the App calls this one.
    services.start_net = [this](std::shared_ptr<GuiContext>) -> std::unique_ptr<NetLink> {
        journal->add("start_net");
        auto link = std::make_unique<RecordingNet>();
        net = link.get();
        return link;
    };
    services.spawn_thread = [this](std::string name, std::function<void()> body) -> util::Expected<void, std::string> {
        // Journaled before the refusal check, so a failed attempt to start a thread shows up as
        // well.
        journal->add("spawn_thread " + name);
        if (threads_fail)
            return util::unexpected(std::string("Resource temporarily unavailable"));
        return spawn_detached_thread(std::move(name), std::move(body));
    };
    // The callback passed in is dropped; the journal entry is the sole effect.
    services.graphics_error_hook = [this](std::function<void(std::string_view)>) { journal->add("graphics_error_hook"); };
    return services;
}

}

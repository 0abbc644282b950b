#include "net/net.h"

#include "log/log.h"
#include "net/command_loop.h"
#include "net/http_client.h"
#include "net/runtime.h"
#include "util/thread_name.h"

#include <cstdlib>
#include <mutex>
#include <thread>

namespace net {

namespace {

std::mutex global_mutex;
std::optional<CommandSender>& global_cell()
{
    // Never destroyed: the copy must live as long as the process.
    static auto* cell = new std::optional<CommandSender>();
    return *cell;
}

void thread_main(Sender<PostedEvent> events, Receiver<NetCommand> commands, NetOptions options)
{
    util::set_thread_name("moravine-net");
    // The logger is looked up only on failure: this thread may still start
    // while the process exits, when the logging registry is already gone.
    auto runtime = Runtime::create();
    if (!runtime) {
        logging::logger(logging::net).error("the network run time could not be built: {}", runtime.error());
        return;
    }
    auto client = HttpClient::create({ "Moravine/0.1.30", options.ca_file });
    if (!client) {
        logging::logger(logging::net).error("http client: {}", client.error());
        return;
    }
    auto connector = options.connector ? options.connector : make_beast_connector(**runtime, { options.ca_file });
    {
        CommandLoop loop({
            (*runtime)->executor(),
            *client,
            EventSink(std::move(events), options.gui),
            std::move(connector),
            options.call_hooks ? options.call_hooks : no_call_hooks(),
            options.reconnect ? options.reconnect : reconnect_now(),
            options.clock ? options.clock : boot_clock(),
            options.timings,
        });
        loop.run(commands);
    }
    // Answer what the HTTP client still holds before the run time goes, so
    // that no callback outlives it; then dropping the run time ends every
    // task still running.
    (*client)->shutdown();
    client = util::unexpected(std::string());
    runtime = util::unexpected(std::string());
}

}

std::shared_ptr<CallHooks> no_call_hooks()
{
    // Deliberately leaked: the network thread may still start, and take a
    // copy, while the process exits.
    static auto* hooks = new std::shared_ptr<CallHooks>(std::make_shared<NoCallHooks>());
    return *hooks;
}

NetHandle::NetHandle(Receiver<PostedEvent> events, CommandSender commands)
    : m_events(std::move(events))
    , m_commands(std::move(commands))
{
}

void NetHandle::send(NetCommand command)
{
    if (std::holds_alternative<command::SignOut>(command))
        ++m_sign_outs_sent;
    m_commands.send(std::move(command));
}

std::vector<NetEvent> NetHandle::take_events()
{
    std::vector<NetEvent> out;
    for (auto& posted : m_events.drain()) {
        // A live session or REST task started before the latest SignOut
        // belongs to an earlier sign-in: whatever it still says is dropped.
        if (posted.session_generation != 0 && posted.session_generation <= m_sign_outs_sent)
            continue;
        out.push_back(std::move(posted.event));
    }
    return out;
}

NetHandle start(NetOptions options)
{
    init_http_library();
    auto [command_sender, command_receiver] = make_channel<NetCommand>();
    auto [event_sender, event_receiver] = make_channel<PostedEvent>();
    if (options.global_sender == GlobalSender::Register)
        register_global_command_sender(command_sender);
    try {
        std::thread(thread_main, std::move(event_sender), std::move(command_receiver), std::move(options)).detach();
    } catch (std::system_error const& error) {
        logging::logger(logging::net).critical("spawn net thread: {}", error.what());
        std::abort();
    }
    return NetHandle(std::move(event_receiver), std::move(command_sender));
}

void register_global_command_sender(CommandSender const& sender)
{
    std::lock_guard lock(global_mutex);
    if (!global_cell())
        global_cell() = sender;
}

std::optional<CommandSender> global_command_sender()
{
    std::lock_guard lock(global_mutex);
    return global_cell();
}

}

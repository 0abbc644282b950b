#include "desktop/single_instance.h"

#include "log/log.h"
#include "util/thread_name.h"

#include <sys/socket.h>

#include <thread>

namespace desktop {

InstanceClaim claim_instance(std::uint16_t port)
{
    auto listener = listen_loopback(port);
    if (listener)
        return { InstanceRole::Primary, std::move(*listener) };

    auto connection = connect_loopback(port);
    if (connection) {
        // The first copy reacts to the connection itself; a failed write
        // changes nothing for this copy, which exits either way.
        send_all(*connection, "show\n");
        return { InstanceRole::Secondary, std::nullopt };
    }
    logging::logger(logging::single).warn("port {} is busy but unanswering; starting regardless", port);
    return { InstanceRole::Primary, std::nullopt };
}

util::Expected<Receiver<ShowWindow>, std::string> spawn_instance_listener(
    std::optional<Fd>& slot, RepaintRequest repaint, std::chrono::milliseconds read_timeout)
{
    auto [sender, receiver] = make_channel<ShowWindow>();
    std::optional<Fd> listener = std::move(slot);
    slot.reset();
    if (!listener)
        return std::move(receiver);
    try {
        std::thread(instance_listener_loop, std::move(*listener), std::move(sender), std::move(repaint), read_timeout).detach();
    } catch (std::system_error const& error) {
        return util::unexpected(std::string("spawn instance thread: ") + error.what());
    }
    return std::move(receiver);
}

void instance_listener_loop(Fd listener, Sender<ShowWindow> sender, RepaintRequest repaint,
    std::chrono::milliseconds read_timeout)
{
    util::set_thread_name("moravine-instance");
    for (;;) {
        auto connection = accept_connection(listener);
        if (!connection) {
            // Errors such as running out of descriptors persist for a while;
            // a short pause keeps the loop from spinning on them.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // One read with a time-out; whatever arrives (or nothing) is ignored.
        char buffer[16];
        set_io_timeout(*connection, read_timeout);
        [[maybe_unused]] auto ignored = ::recv(connection->get(), buffer, sizeof buffer, 0);
        if (!sender.send(ShowWindow {}))
            break;
        request_repaint(repaint);
    }
}

}

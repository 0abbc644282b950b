#include "desktop/single_instance.h"

#include "desktop/loopback_server.h"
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

namespace {

// Every accepted connection is a show request, folded into the one the App
// has not taken yet; whatever the peer then sends, or not, only decides when
// its connection closes.
class ShowOnConnect final : public ConnectionHandler {
public:
    ShowOnConnect(Sender<ShowWindow>& sender, RepaintRequest& repaint)
        : m_sender(sender)
        , m_repaint(repaint)
    {
    }

    bool accepted() override
    {
        auto sent = m_sender.send_folded(ShowWindow {});
        if (sent == util::FoldedSend::Closed)
            return false;
        // A folded request is seen with the one it joined.
        if (sent == util::FoldedSend::Queued)
            request_repaint(m_repaint);
        return true;
    }

    Verdict received(std::string_view, bool) override { return { Verdict::Kind::Close, {}, false }; }

private:
    Sender<ShowWindow>& m_sender;
    RepaintRequest& m_repaint;
};

}

void instance_listener_loop(Fd listener, Sender<ShowWindow> sender, RepaintRequest repaint,
    std::chrono::milliseconds read_timeout)
{
    util::set_thread_name("moravine-instance");
    ShowOnConnect handler(sender, repaint);
    ServeOptions options;
    options.per_connection = read_timeout;
    // Ends once the App's receiver is gone, or when the listener fails.
    serve_loopback(listener, handler, options);
}

}

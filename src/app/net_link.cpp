#include "app/net_link.h"

#include "log/log.h"

namespace app {

namespace {

template<typename T, typename Variant>
struct is_alternative;

template<typename T, typename... Ts>
struct is_alternative<T, std::variant<Ts...>> : std::disjunction<std::is_same<T, Ts>...> { };

}

void NetHandleLink::send(NetCommand command)
{
    std::visit(
        [&](auto&& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Rest>) {
                std::visit(
                    [&](auto&& request) {
                        using R = std::decay_t<decltype(request)>;
                        if constexpr (is_alternative<R, net::RestRequest>::value) {
                            m_handle.send(net::command::Rest { net::RestRequest(std::move(request)) });
                        } else {
                            logging::logger(logging::app).debug("request kind {} is not run by the network client yet",
                                value.request.index());
                        }
                    },
                    std::move(value.request));
            } else {
                m_handle.send(net::NetCommand(std::move(value)));
            }
        },
        std::move(command));
}

std::vector<net::NetEvent> NetHandleLink::take_events()
{
    return m_handle.take_events();
}

std::function<std::unique_ptr<NetLink>(std::shared_ptr<net::Gui>)> network_client_starter(net::NetOptions options)
{
    return [options = std::move(options)](std::shared_ptr<net::Gui> gui) mutable -> std::unique_ptr<NetLink> {
        options.gui = std::move(gui);
        return std::make_unique<NetHandleLink>(net::start(std::move(options)));
    };
}

}

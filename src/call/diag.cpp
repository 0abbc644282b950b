/*
 * Writes call events to the log, passes them on to the network side, and sorts ICE URLs by scheme.
 * diag logs first and only then looks up the command sender, so an event that finds no sender can
 * still leave its log line.
 */
#include "call/diag.h"

#include "json/writer.h"
#include "log/log.h"
#include "net/net.h"
#include "protocol/client_message.h"

#include <string>
#include <utility>

#ifndef MORAVINE_VERSION
#error "the call module is built with the program's version text"
#endif

namespace call {

void diag(std::string_view call_id, std::string_view event, json::JsonValue data)
{
    auto& log = logging::logger(logging::call);
    // Skips building the JSON text when info lines are off. Logging has to come before the send,
    // which moves data away.
    if (log.should_log(spdlog::level::info))
        log.info("call {}: {} {}", call_id, event, json::to_json_text(data));
    auto sender = net::global_command_sender();
    if (!sender)
        return;
    sender->send(net::command::Ws {
        protocol::client::CallDiag { std::string(call_id), std::string(event), std::move(data) } });
}

json::JsonValue diag_base()
{
    return json::JsonValue::object({
        { "platform", "linux" },
        { "version", MORAVINE_VERSION },
        { "model", "" },
    });
}

std::string_view ice_url_scheme(std::string_view url)
{
    // "turn:relay:3478?transport=udp" is cut to "turn:relay:3478", then to "turn"; when find gives
    // npos, substr keeps everything.
    auto head = url.substr(0, url.find('?'));
    return head.substr(0, head.find(':'));
}

IceSchemeCounts ice_url_schemes(std::span<records::IceServer const> servers)
{
    IceSchemeCounts counts;
    for (auto const& server : servers) {
        for (auto const& url : server.urls) {
            auto scheme = ice_url_scheme(url);
            if (scheme == "stun")
                ++counts.stun;
            else if (scheme == "turn")
                ++counts.turn;
            else if (scheme == "turns")
                ++counts.turns;
        }
    }
    return counts;
}

}

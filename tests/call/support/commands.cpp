/*
 * Turns each command into one short text by trying the variant's alternatives in turn, so that a
 * test can compare a whole sequence in one assertion.
 */
#include "support/commands.h"

#include "json/writer.h"

namespace call_testing {

std::string describe(call::CallCommand const& command)
{
    using namespace call::command;
    if (auto const* sdp = std::get_if<RemoteSdp>(&command))
        return "sdp " + sdp->kind + " " + sdp->sdp;
    if (auto const* ice = std::get_if<RemoteCandidate>(&command))
        return "ice " + json::to_json_text(ice->candidate);
    if (auto const* muted = std::get_if<SetMuted>(&command))
        return muted->muted ? "muted true" : "muted false";
    if (std::holds_alternative<SocketBack>(command))
        return "socket back";
    // Reached by elimination: a new command type without a branch above would also read as
    // "hangup".
    return "hangup";
}

std::vector<std::string> describe_all(std::vector<call::CallCommand> const& commands)
{
    std::vector<std::string> out;
    for (auto const& command : commands)
        out.push_back(describe(command));
    return out;
}

}

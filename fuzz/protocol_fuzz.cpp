// Feeds arbitrary text to the live-session frame reader. Beyond not
// crashing, the reader's two roads (straight from the text, and through the
// buffered frame) must agree on every input, an object frame that reads must
// never need the buffered road, and call-signalling data that
// was read must come back unchanged when the client writes it and the frame
// is read again.

#include "protocol/client_message.h"
#include "protocol/payload_reader.h"
#include "protocol/server_message.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void check_signal_round_trip(protocol::server::CallSignal const& signal)
{
    auto text = protocol::serialize(protocol::client::CallSignal { signal.call_id, signal.kind, signal.data });
    check(text.has_value());
    auto again = protocol::deserialize(*text);
    check(again.has_value());
    auto const* read_back = std::get_if<protocol::server::CallSignal>(&*again);
    check(read_back != nullptr && *read_back == signal);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto message = protocol::deserialize(text);
    auto buffered = protocol::detail::deserialize_buffered(text);

    check(message.has_value() == buffered.has_value());
    if (!message.has_value()) {
        check(!message.error().message.empty());
        check(message.error() == buffered.error());
        return 0;
    }
    check(message->index() < protocol::server_kind_count);
    check(*message == *buffered);
    // An object frame that reads is read straight from the text, whatever
    // the order of its members.
    auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '{') {
        auto straight = protocol::detail::read_straight(text);
        check(straight.has_value() && *straight == *message);
    }
    if (auto const* signal = std::get_if<protocol::server::CallSignal>(&*message))
        check_signal_round_trip(*signal);
    return 0;
}

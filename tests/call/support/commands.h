#pragma once

// Short texts for call commands, so that tests compare whole sequences.

#include "call/call_types.h"

#include <string>
#include <vector>

namespace call_testing {

// "sdp offer v=0", "ice {...}", "muted true", "socket back", "hangup".
std::string describe(call::CallCommand const& command);
std::vector<std::string> describe_all(std::vector<call::CallCommand> const& commands);

}

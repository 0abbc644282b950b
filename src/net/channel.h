#pragma once

// The network code's queues are the general ones; these names keep the
// network module's spelling of them.

#include "util/channel.h"

namespace net {

using util::make_channel;
using util::Receiver;
using util::Sender;

}

#pragma once

// The queues between the desktop threads and the UI thread are the general
// ones; these names keep the desktop module's spelling of them.

#include "util/channel.h"

namespace desktop {

using util::make_channel;
using util::Receiver;
using util::Sender;

}

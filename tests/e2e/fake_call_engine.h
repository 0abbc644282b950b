#pragma once

// A call engine that negotiates in name only: the caller sends an offer,
// the callee answers it, and each side reports the call connected once its
// half of the exchange has arrived. Its signals travel the real road (the
// App's signal sender, the live session, the stand-in, routing), so a
// connected call shows that both engines were started for the same call
// and received each other's signals.

#include "call/call_types.h"

#include <atomic>
#include <memory>

namespace e2e {

// Counts the live session's come-back notices when given a counter.
call::EngineEntry fake_call_engine(std::shared_ptr<std::atomic<int>> socket_backs = nullptr);

}

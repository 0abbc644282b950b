// The call overlays: the incoming-call banner and the call screen in each
// phase.

#include "tour/tour.h"

#include <gtest/gtest.h>

namespace tour {
namespace {

// Derives both flags from the phase. Ringing is neither outgoing nor accepted, Calling is outgoing
// but not accepted, and Connecting, Connected and Interrupted are both. Scenes may dereference
// app.call only after this has run.
void in_call(app::App& app, app::CallPhase phase)
{
    demo::signed_in(app);
    app::ActiveCall call;
    call.call_id = "c-tour-1";
    call.peer_key = "db-2";
    call.peer_name = "Bob Stone";
    call.outgoing = phase != app::CallPhase::Ringing;
    call.accepted = phase != app::CallPhase::Calling && phase != app::CallPhase::Ringing;
    call.phase = phase;
    app.call = std::move(call);
}

TEST(Tour, IncomingCall)
{
    // Wide: the banner above the home screen; narrow: the call screen.
    shoot({ "call-incoming", [](app::App& app) { in_call(app, app::CallPhase::Ringing); } });
}

TEST(Tour, CallScreen)
{
    shoot({ "call-calling", [](app::App& app) { in_call(app, app::CallPhase::Calling); } });
    shoot({ "call-connecting", [](app::App& app) { in_call(app, app::CallPhase::Connecting); } });
    shoot({ "call-connected", [](app::App& app) {
               in_call(app, app::CallPhase::Connected);
               // The start is set back from the app's own clock, so the call has lasted 754
               // seconds, or 12:34.
               app.call->connected_at = app.clock().now() - std::chrono::seconds(754);
           } });
    shoot({ "call-connected-muted", [](app::App& app) {
               in_call(app, app::CallPhase::Connected);
               // 3725 seconds is 1:02:05, which takes the duration past one hour.
               app.call->connected_at = app.clock().now() - std::chrono::seconds(3725);
               app.call->muted = true;
           } });
    shoot({ "call-interrupted", [](app::App& app) {
               in_call(app, app::CallPhase::Interrupted);
               // An interrupted call keeps its start time, here 95 seconds back.
               app.call->connected_at = app.clock().now() - std::chrono::seconds(95);
           } });
}

}
}

#pragma once

// The App's call facade over call control: engines start through
// call::start with the configured engine entry and registry, and the
// App's letting go of a call reaches the registry.

#include "app/call_facade.h"
#include "call/start.h"

#include <functional>
#include <memory>

namespace call {

class Registry;

// The ring tones and the message sound; either may be empty (silence).
struct Tones {
    // None when no speaker can be opened.
    std::function<std::unique_ptr<app::ToneOutput>(bool incoming)> ringer;
    // Plays the message sound, unless told a call engine runs.
    std::function<void(bool call_running)> blip;
};

// The tones on the default speaker.
Tones speaker_tones();

struct CallsOptions {
    // Null: the process-wide registry, which the network client routes to.
    Registry* registry { nullptr };
    // Redraws after each delivered status.
    Repaint repaint;
    StartOptions start;
    Tones tones;
};

class Calls final : public app::CallFacade {
public:
    explicit Calls(CallsOptions options);

    // None while no engine entry is configured: the call then waits in
    // its connecting phase, as it would without any call subsystem.
    std::unique_ptr<app::CallHandle> start(app::CallStart request) override;
    std::unique_ptr<app::ToneOutput> start_ringer(bool incoming) override;
    void play_message_blip() override;
    std::optional<std::string> active_call_id() override;
    void notify_socket_back() override;
    void discard_signals(std::string const& call_id) override;

private:
    Registry& m_registry;
    Repaint m_repaint;
    StartOptions m_start;
    Tones m_tones;
};

}

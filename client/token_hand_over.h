#pragma once

// Hands the token store's answer at start-up to the App: the token store
// sends a stored token (or nothing) on its own queue and then asks for a
// repaint; the App waits for one optional token on its queue. The repaint
// request is where the answer is passed on, so no thread waits in between.
// The store may answer before its queue has been handed over here, so
// whichever of the two comes last passes the answer on.

#include "app/desktop_services.h"
#include "desktop/channel.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace client {

class TokenHandOver {
public:
    TokenHandOver(app::StoredTokenSender sender, std::function<void()> repaint);

    // The token store's queue, once its load was queued.
    void receive_from(desktop::Receiver<std::string> receiver);
    // The token store's repaint request: its answer is complete.
    void answered();

private:
    void pass_on_locked();

    std::mutex m_mutex;
    std::optional<desktop::Receiver<std::string>> m_receiver;
    std::optional<app::StoredTokenSender> m_sender;
    std::function<void()> m_repaint;
    bool m_answered { false };
};

}

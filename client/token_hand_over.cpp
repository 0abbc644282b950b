/*
 * Waits for two events under one mutex, in either order; the later one moves the answer to the
 * App's queue, and dropping the sender keeps that to once.
 */
#include "client/token_hand_over.h"

namespace client {

TokenHandOver::TokenHandOver(app::StoredTokenSender sender, std::function<void()> repaint)
    : m_sender(std::move(sender))
    , m_repaint(std::move(repaint))
{
}

void TokenHandOver::receive_from(desktop::Receiver<std::string> receiver)
{
    std::lock_guard lock(m_mutex);
    m_receiver = std::move(receiver);
    if (m_answered)
        pass_on_locked();
}

void TokenHandOver::answered()
{
    std::lock_guard lock(m_mutex);
    m_answered = true;
    if (m_receiver)
        pass_on_locked();
}

// Callers hold m_mutex and have made sure that m_receiver is set.
void TokenHandOver::pass_on_locked()
{
    if (!m_sender)
        return;
    // One answer, then the App's queue closes: a token, or none.
    m_sender->send(m_receiver->try_recv());
    m_sender.reset();
    m_receiver.reset();
    if (m_repaint)
        m_repaint();
}

}

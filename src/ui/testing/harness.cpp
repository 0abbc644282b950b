#include "ui/testing/harness.h"

namespace ui::testkit {

Harness::Harness(Vec2 screen_size, float pixels_per_point)
    : m_ctx(std::make_unique<HeadlessBackend>())
    , m_screen(Rect::from_min_size({ 0, 0 }, screen_size))
    , m_ppp(pixels_per_point)
{
}

FrameOutput const& Harness::frame(Draw const& draw)
{
    RawInput input;
    input.screen_rect = m_screen;
    input.pixels_per_point = m_ppp;
    input.time = m_time;
    input.events = std::move(m_events);
    input.modifiers = m_modifiers;
    input.dropped_files = std::move(m_dropped);
    input.hovered_files = m_hovered;
    input.focused = m_focused;
    input.minimized = m_minimized;
    input.system_theme = m_system_theme;
    input.close_requested = m_close;
    m_events.clear();
    m_dropped.clear();
    m_close = false;
    m_last = m_ctx.run(std::move(input), draw);
    m_time += 1.0 / 60;
    return m_last;
}

void Harness::frames(int count, Draw const& draw)
{
    for (int i = 0; i < count; ++i)
        frame(draw);
}

int Harness::settle(Draw const& draw, int limit)
{
    int n = 0;
    do {
        frame(draw);
        ++n;
    } while (n < limit && m_last.repaint_after <= 0);
    return n;
}

void Harness::move_pointer(Vec2 pos)
{
    m_pointer = pos;
    m_events.push_back(event::PointerMoved { pos });
}

void Harness::press(PointerButton button, Modifiers modifiers)
{
    m_events.push_back(event::PointerButtonEvent { m_pointer, button, true, modifiers });
}

void Harness::release(PointerButton button, Modifiers modifiers)
{
    m_events.push_back(event::PointerButtonEvent { m_pointer, button, false, modifiers });
}

void Harness::key(Key key, Modifiers modifiers)
{
    m_events.push_back(event::KeyEvent { key, true, false, modifiers });
}

void Harness::key_up(Key key, Modifiers modifiers)
{
    m_events.push_back(event::KeyEvent { key, false, false, modifiers });
}

void Harness::type_text(std::string text)
{
    m_events.push_back(event::Text { std::move(text) });
}

void Harness::paste(std::string text)
{
    m_events.push_back(event::Paste { std::move(text) });
}

void Harness::compose(std::string preedit)
{
    m_events.push_back(event::CompositionUpdate { std::move(preedit) });
}

void Harness::end_composition()
{
    m_events.push_back(event::CompositionEnd {});
}

void Harness::scroll(Vec2 delta)
{
    m_events.push_back(event::Scroll { delta, {} });
}

void Harness::pointer_gone()
{
    m_events.push_back(event::PointerGone {});
}

void Harness::drop_files(std::vector<std::string> paths)
{
    for (auto& p : paths)
        m_dropped.push_back({ std::move(p) });
}

void Harness::hover_files(std::vector<std::string> paths)
{
    m_hovered.clear();
    for (auto& p : paths)
        m_hovered.push_back({ std::move(p) });
}

void Harness::click_at(Vec2 pos, Draw const& draw, PointerButton button)
{
    move_pointer(pos);
    frame(draw);
    press(button);
    frame(draw);
    release(button);
    frame(draw);
}

bool Harness::click(Id id, Draw const& draw, PointerButton button)
{
    auto rect = rect_of(id);
    if (!rect)
        return false;
    click_at(rect->center(), draw, button);
    return true;
}

std::optional<Rect> Harness::rect_of(Id id) const
{
    if (auto w = m_ctx.widget(id))
        return w->rect;
    return std::nullopt;
}

}

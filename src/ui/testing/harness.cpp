/*
 * Drives a Context on a headless backend by gathering scripted input in members and handing it
 * over one frame at a time. The input calls only queue; frame() builds a RawInput from the queue,
 * runs the draw function and moves the clock on. Lookups by label, test id or Id read what the
 * context kept from the last frame, so they answer for the scene as last drawn, not as it is now.
 * The click helpers join both halves: find a rectangle, then run frames that move, press and
 * release at its centre.
 */
#include "ui/testing/harness.h"

#include <algorithm>

namespace ui::testkit {

Harness::Harness(Vec2 screen_size, float pixels_per_point)
    : m_ctx(std::make_unique<HeadlessBackend>())
    , m_screen(Rect::from_min_size({ 0, 0 }, screen_size))
    , m_ppp(pixels_per_point)
{
    // The lookups by test id, and by a label that is not painted, search these names.
    m_ctx.set_keep_widget_names(true);
}

FrameOutput const& Harness::frame(Draw const& draw)
{
    RawInput input;
    input.screen_rect = m_screen;
    input.pixels_per_point = m_ppp;
    input.time = m_time;
    // Events, dropped files and the close request last for one frame. Hovered files, focus, the
    // minimized state and the theme are copied and hold until a setter changes them.
    input.events = std::move(m_events);
    input.modifiers = m_modifiers;
    input.dropped_files = std::move(m_dropped);
    input.hovered_files = m_hovered;
    input.focused = m_focused;
    input.minimized = m_minimized;
    input.system_theme = m_system_theme;
    input.close_requested = m_close;
    // A moved-from vector may hold anything, so it is emptied before the next input is queued.
    m_events.clear();
    m_dropped.clear();
    m_close = false;
    m_last = m_ctx.run(std::move(input), draw);
    // The clock moves after the run: the first frame sees 1.0, the second about 1.0167.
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
        // Only a repaint wanted at once keeps the loop going; a delayed one, say in 0.5 seconds,
        // counts as settled. At least one frame runs even with a limit of 0, and a result equal to
        // the limit may mean that the scene never came to rest.
        ++n;
    } while (n < limit && m_last.repaint_after <= 0);
    return n;
}

void Harness::move_pointer(Vec2 pos)
{
    m_pointer = pos;
    m_events.push_back(event::PointerMoved { pos });
}

// Presses where move_pointer() last put the pointer, which starts outside the screen at (-100,
// -100). pointer_gone() leaves that position as it was.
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

// Replaces the earlier list, and the files stay over the window frame after frame until an empty
// list is passed. drop_files() instead appends, for the next frame only.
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
    // Unlike the clicks by label or test id, this runs no first frame: the widget must have been
    // drawn before.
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

namespace {

bool is_shown(PaintedText const& t) { return t.visible_rect().is_positive(); }

// Searches from the newest name back and passes over widgets without a visible area, so an earlier
// one of the same name can still be found.
std::optional<Rect> named_rect(Context const& ctx, WidgetName::Kind kind, std::string_view name)
{
    auto const& names = ctx.widget_names();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it->kind != kind || it->name != name)
            continue;
        if (auto w = ctx.widget(it->id); w && w->rect.is_positive())
            return w->rect;
    }
    return std::nullopt;
}

}

// Painted text wins over a widget's name. The visible part is returned so that a click at its
// centre hits something: a text from x 0 to 80 clipped at 40 gives 0 to 40 and a click at 20,
// where the whole text would give 40, on the clip's edge.
std::optional<Rect> Harness::rect_of(std::string_view label) const
{
    auto texts = frame_texts(m_ctx);
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if (it->text == label && is_shown(*it))
            return it->visible_rect();
    }
    return named_rect(m_ctx, WidgetName::Kind::Label, label);
}

std::optional<Rect> Harness::rect_of_test_id(std::string_view test_id) const
{
    if (auto rect = named_rect(m_ctx, WidgetName::Kind::TestId, test_id))
        return rect;
    // Adds the widgets known only by an id made from the name; here too an empty rectangle counts
    // as not found.
    if (auto w = widget_of_test_id(test_id); w && w->rect.is_positive())
        return w->rect;
    return std::nullopt;
}

std::optional<WidgetRecord> Harness::widget_of(std::string_view label) const
{
    auto rect = rect_of(label);
    if (!rect)
        return std::nullopt;
    // The widget a click at the point would reach: the last registered on
    // the topmost layer there, as in the context's own hit test.
    Vec2 at = rect->center();
    auto top = m_ctx.layer_at(at);
    auto const& widgets = m_ctx.widgets();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        // When no layer is found at the point, widgets of any layer qualify.
        if (it->sense.interactive() && it->rect.contains(at) && (!top || it->layer == *top))
            return *it;
    }
    return std::nullopt;
}

std::optional<WidgetRecord> Harness::widget_of_test_id(std::string_view test_id) const
{
    auto const& names = m_ctx.widget_names();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // The newest widget with the name decides, whatever its size; older ones are not tried.
        if (it->kind == WidgetName::Kind::TestId && it->name == test_id)
            return m_ctx.widget(it->id);
    }
    // A widget whose id is made from the name alone (Id::make(name)).
    return m_ctx.widget(Id::make(test_id));
}

// An empty part matches as soon as any text shows.
bool Harness::shows_containing(std::string_view part) const
{
    auto texts = frame_texts(m_ctx);
    return std::any_of(texts.begin(), texts.end(),
        [&](PaintedText const& t) { return is_shown(t) && t.text.find(part) != std::string::npos; });
}

int Harness::count_shown(std::string_view text) const
{
    auto texts = frame_texts(m_ctx);
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
        [&](PaintedText const& t) { return is_shown(t) && t.text == text; }));
}

// Only the very first frame is supplied. After show() sets another scene, the caller runs a frame
// before looking for anything in it.
void Harness::ensure_drawn(Draw const& draw)
{
    if (m_ctx.frame_number() == 0)
        frame(draw);
}

bool Harness::click(std::string_view label, PointerButton button)
{
    return click(label, m_scene, button);
}

bool Harness::click(std::string_view label, Draw const& draw, PointerButton button)
{
    ensure_drawn(draw);
    return click_rect(rect_of(label), draw, button);
}

bool Harness::click_id(std::string_view test_id, PointerButton button)
{
    return click_id(test_id, m_scene, button);
}

bool Harness::click_id(std::string_view test_id, Draw const& draw, PointerButton button)
{
    ensure_drawn(draw);
    return click_rect(rect_of_test_id(test_id), draw, button);
}

bool Harness::click_rect(std::optional<Rect> rect, Draw const& draw, PointerButton button)
{
    // Nothing is queued and no frame runs, so a failed click leaves the scene untouched.
    if (!rect)
        return false;
    click_at(rect->center(), draw, button);
    return true;
}

bool Harness::hover(std::string_view label)
{
    ensure_drawn(m_scene);
    auto rect = rect_of(label);
    if (!rect)
        return false;
    move_pointer(rect->center());
    frame();
    return true;
}

void Harness::type(std::string text)
{
    type_text(std::move(text));
    frame();
}

// Down and up reach the same frame in that order, so the key is not left held for later frames.
void Harness::press_key(Key k, Modifiers modifiers)
{
    key(k, modifiers);
    key_up(k, modifiers);
    frame();
}

}

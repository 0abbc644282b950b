/*
 * Answers small queries by passing them to the context's memory, input state or text layout; the
 * only state of its own is three constant keys. Values kept between calls live in the context's
 * memory, so two contexts do not share them. The key queries come in two kinds: those built on
 * consume_key_if take presses out of the input, while the others only look, so the order of calls
 * within a frame decides who sees a press.
 */
#include "ui/core/ctx_helpers.h"

#include <algorithm>

namespace ui::ctx {

namespace {

Id const room_password_key = Id::make("room-password-opened");
Id const admin_probe_key = Id::make("admin-probe");
Id const task_time_key = Id::make("task-submit-until");

// Command counts as Ctrl here, while Shift and Alt are not checked: Shift+Enter passes,
// Command+Enter does not.
bool ctrl_up(Modifiers m)
{
    return !(m.ctrl || m.command);
}

// Starts from the Body style, so colour and the default weight of 400 carry over.
TextFormat proportional(Context& ctx, float size)
{
    TextFormat f = ctx.text_format(TextStyle::Body);
    f.size = size;
    f.family = FontFamily::Proportional;
    return f;
}

}

std::optional<float> temp_get_f32(Context& ctx, Id id)
{
    return ctx.memory().get_temp<float>(id);
}

std::optional<uint32_t> temp_get_u32(Context& ctx, Id id)
{
    return ctx.memory().get_temp<uint32_t>(id);
}

std::optional<bool> temp_get_bool(Context& ctx, Id id)
{
    return ctx.memory().get_temp<bool>(id);
}

void temp_set_u32(Context& ctx, Id id, uint32_t value)
{
    ctx.memory().insert_temp(id, value);
}

void temp_set_height(Context& ctx, Id id, Rect rect)
{
    // The cast fixes the stored type as float, the type temp_get_f32 asks for. A rectangle from y
    // 10 to y 34 stores 24.
    ctx.memory().insert_temp(id, static_cast<float>(rect.max.y - rect.min.y));
}

void temp_set_bool(Context& ctx, Id id, bool value)
{
    ctx.memory().insert_temp(id, value);
}

void temp_set_f64(Context& ctx, double value)
{
    ctx.memory().insert_temp(task_time_key, value);
}

std::optional<double> temp_get_f64(Context& ctx)
{
    return ctx.memory().get_temp<double>(task_time_key);
}

std::optional<uint32_t> take_room_password_opened(Context& ctx)
{
    // Removing on read makes each stored value a one-time signal: a second take gets nothing until
    // it is set again.
    return ctx.memory().remove<uint32_t>(room_password_key);
}

void set_room_password_opened(Context& ctx, uint32_t value)
{
    ctx.memory().insert_temp(room_password_key, value);
}

void push_admin_probe(Context& ctx, AdminProbe const& record)
{
    // Appends to the stored list itself, whereas admin_probes hands out a copy.
    ctx.memory().get_or_insert<std::vector<AdminProbe>>(admin_probe_key).push_back(record);
}

std::vector<AdminProbe> admin_probes(Context& ctx)
{
    return ctx.memory().get_temp<std::vector<AdminProbe>>(admin_probe_key).value_or(std::vector<AdminProbe> {});
}

std::pair<bool, bool> enter_escape(Context& ctx)
{
    bool enter = ctx.input().consume_key_if(Key::Enter, ctrl_up);
    // A separate statement, so Escape is consumed even when Enter was found.
    bool escape = ctx.input().consume_key_if(Key::Escape, ctrl_up);
    return { enter, escape };
}

bool escape_pressed(Context& ctx)
{
    return ctx.input().consume_key_if(Key::Escape, ctrl_up);
}

bool enter_pressed_2(Context& ctx)
{
    for (auto const& e : ctx.input().events()) {
        auto const* k = std::get_if<event::KeyEvent>(&e);
        // Ctrl is not checked, so Ctrl+Enter counts here though enter_escape leaves it alone.
        if (k && k->pressed && k->key == Key::Enter && !k->modifiers.shift)
            return true;
    }
    return false;
}

std::pair<bool, bool> enter_pressed(Context& ctx)
{
    return { enter_pressed_2(ctx), ctx.input().key_pressed(Key::Escape) };
}

void paste_event(Context& ctx)
{
    std::erase_if(ctx.input().events(), [](Event const& e) { return std::holds_alternative<event::Paste>(e); });
}

bool pointer_button(Context& ctx, PointerButton button)
{
    return ctx.input().button_clicked(button);
}

bool pressed_outside(Context& ctx, Rect rect)
{
    if (!ctx.input().any_pressed())
        return false;
    // An unknown pointer position gives false.
    auto pos = ctx.input().pointer_pos();
    return pos && !rect.contains(*pos);
}

bool recent_click(Context& ctx)
{
    // With a click at 10.0 s, 10.25 s is still recent and 10.5 s is not.
    return ctx.input().time() - ctx.input().last_click_time() < static_cast<double>(0.3f);
}

bool close_requested(Context& ctx)
{
    return ctx.input().close_requested();
}

bool window_focused(Context& ctx)
{
    return ctx.input().focused() && !ctx.input().minimized().value_or(false);
}

std::vector<DroppedFile> take_dropped_files(Context& ctx)
{
    // The input keeps its list, so another call in the same frame returns the same files.
    return ctx.input().raw().dropped_files;
}

float placeholder_width(Context& ctx, FontId font)
{
    TextFormat f = ctx.text_format(TextStyle::Body);
    f.size = font.size;
    f.family = font.family;
    return ctx.text_width("\u25A1", f);
}

float layout_width_12(Context& ctx, std::string_view text)
{
    return ctx.text_width(text, proportional(ctx, 12.2f));
}

float max_width_13(Context& ctx, std::span<std::string const> texts)
{
    // Widths of 40, 72.5 and 55 give 72.5.
    float widest = 0;
    for (auto const& t : texts)
        widest = std::max(widest, ctx.text_width(t, proportional(ctx, 13.5f)));
    return widest;
}

}

/*
 * Acts on the context on behalf of one widget, using the id and rectangle its response carries,
 * and merges responses. The context calls do nothing when ctx is null, so a default-constructed
 * response can be used freely. The setters return the response itself and can be chained.
 */
#include "ui/core/response.h"

#include "ui/core/context.h"

namespace ui {

Response& Response::on_hover_text(std::string_view text)
{
    // The label is recorded whether or not the pointer is here; only the tooltip depends on
    // hovering, and it stays away while a button is held on the widget.
    labelled(text);
    if (ctx && hovered && !text.empty() && !is_pointer_button_down_on)
        ctx->show_tooltip_text(id, rect, text);
    return *this;
}

Response& Response::test_id(std::string_view name)
{
    if (ctx && ctx->keeps_widget_names())
        ctx->name_widget(id, WidgetName::Kind::TestId, name);
    return *this;
}

Response& Response::labelled(std::string_view label)
{
    if (ctx && ctx->keeps_widget_names())
        ctx->name_widget(id, WidgetName::Kind::Label, label);
    return *this;
}

Response& Response::on_hover_cursor(Cursor cursor)
{
    if (ctx && hovered)
        ctx->set_cursor(cursor);
    return *this;
}

void Response::request_focus() const
{
    if (ctx)
        ctx->request_focus(id);
}

void Response::surrender_focus() const
{
    if (ctx)
        ctx->surrender_focus(id);
}

bool Response::clicked_elsewhere() const
{
    if (!ctx || !ctx->input().any_pressed())
        return false;
    auto pos = ctx->input().interact_pos();
    // A press without a known position counts as elsewhere.
    return !pos || !rect.contains(*pos);
}

// Starts from a copy of the left operand, so id, layer and ctx are its own: focus requests and
// tooltips on the result go to the left widget. The united rectangle also covers any gap between
// the two, so a press in that gap is not "elsewhere".
Response Response::unite(Response const& o) const
{
    Response r = *this;
    r.rect = rect.unite(o.rect);
    r.sense = { sense.click || o.sense.click, sense.drag || o.sense.drag, sense.focusable || o.sense.focusable };
    r.enabled = enabled || o.enabled;
    r.hovered = hovered || o.hovered;
    r.contains_pointer = contains_pointer || o.contains_pointer;
    r.clicked = clicked || o.clicked;
    r.secondary_clicked = secondary_clicked || o.secondary_clicked;
    r.middle_clicked = middle_clicked || o.middle_clicked;
    r.double_clicked = double_clicked || o.double_clicked;
    r.pressed = pressed || o.pressed;
    r.is_pointer_button_down_on = is_pointer_button_down_on || o.is_pointer_button_down_on;
    r.drag_started = drag_started || o.drag_started;
    r.dragged = dragged || o.dragged;
    r.drag_stopped = drag_stopped || o.drag_stopped;
    r.decidedly_dragged = decidedly_dragged || o.decidedly_dragged;
    // Deltas are not added up; the left one wins while it is being dragged.
    r.drag_delta = dragged ? drag_delta : o.drag_delta;
    r.has_focus = has_focus || o.has_focus;
    r.gained_focus = gained_focus || o.gained_focus;
    r.lost_focus = lost_focus || o.lost_focus;
    r.changed = changed || o.changed;
    return r;
}

}

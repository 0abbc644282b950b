/*
 * Runs a text field for one frame: reads input, edits the owner's string and paints the result.
 * What must outlast the call (cursor, undo history, scroll, composition) lives in the context's
 * memory under the field's id, where cursor and set_cursor reach it too. show first fits that
 * state to the owner's text, takes its space, then applies pointer and key events to a TextBuffer,
 * writes the text back if it changed, and paints last, so a frame shows its own edits. Positions
 * count characters, not bytes, which is why text is converted at the edges.
 */
#include "ui/core/text_edit/text_edit.h"

#include "ui/core/overloaded.h"

#include "ui/core/text/utf8.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

namespace {

// Text and selection are saved together, so that undoing also puts the cursor back where it stood
// before the edit.
struct Snapshot {
    std::u32string text;
    CursorRange range;
};

struct EditState {
    CursorRange range;
    // False until the field was shown once or set_cursor was called. Until then cursor() reports
    // nothing.
    bool range_known { false };
    // IME composition shown at the cursor, not yet part of the text.
    std::string preedit;
    // Horizontal scroll of a single-line field and vertical scroll of a
    // multi-line one that outgrew its rows.
    float scroll_x { 0 };
    float scroll_y { 0 };
    // The x a cursor moving up or down tries to keep.
    std::optional<float> column_x;
    // Oldest first; the back is the state the next undo returns to.
    std::vector<Snapshot> undo;
    // Filled by undoing and emptied by the next remembered edit.
    std::vector<Snapshot> redo;
    // Starts far in the past so that the first edit cannot merge with anything.
    double last_edit { -1e9 };
    // The text as last seen, to notice when the owner changed it.
    std::string last_text;
};

// Each snapshot holds the whole text, so this bounds the memory of a field; the 101st snapshot
// pushes out the oldest.
constexpr size_t undo_limit = 100;
// Edits closer together than this merge into one undo step.
constexpr double undo_merge_seconds = 0.8;

// One bullet per character, so a position in the masked text is the same position in the real one
// and hit tests need no translation.
std::u32string masked(size_t count)
{
    return std::u32string(count, U'\u2022');
}


}

std::optional<CursorRange> TextEdit::cursor(Context& ctx, Id id)
{
    // Uses find, so asking about a field that was not shown does not create state for it.
    auto const* state = ctx.memory().find<EditState>(id);
    if (!state || !state->range_known)
        return std::nullopt;
    return state->range;
}

// Works before the first show as well: the state is created here, and show then clamps the range
// to the text it finds.
void TextEdit::set_cursor(Context& ctx, Id id, CursorRange range)
{
    auto& state = ctx.memory().get_or_insert<EditState>(id);
    state.range = range;
    // Without this the first show would move the cursor to the end of the text.
    state.range_known = true;
    state.column_x.reset();
}

// The owner's string is written at most once, after all events were applied. The returned galley
// holds what is displayed: the hint when there is neither text nor composition, and bullets for
// the text of a password field.
TextEditOutput TextEdit::show(Ui& ui)
{
    auto& ctx = ui.ctx();
    Id id = m_id.is_null() ? ui.next_auto_id() : m_id;
    auto& state = ctx.memory().get_or_insert<EditState>(id);
    auto const& visuals = ui.visuals();

    TextFormat format = m_format.value_or(ctx.text_format(TextStyle::Body));
    if (m_text_color)
        format.color = *m_text_color;
    Color hint_color = m_hint_color.value_or(visuals.weak_text_color());
    Vec2 margin = m_margin.value_or(m_frame ? Vec2 { 4, 2 } : Vec2 { 0, 0 });
    // Measured from an empty layout in the final format, so an empty field is as tall as one row
    // of text.
    float row_height = ui.ctx().layout_simple("", format)->size().y;

    float width = m_width.value_or(ui.available_width());
    // At least 1, so the wrap width stays positive: a width of 6 with margins of 4 would otherwise
    // give -2.
    float inner_width = std::max(1.0f, width - 2 * margin.x);

    // The owner may have changed the text since the last frame: keep the
    // cursor inside it.
    if (state.last_text != m_text) {
        uint32_t n = static_cast<uint32_t>(utf8::count(m_text));
        // When the text shrinks from 10 to 4 characters, cursor 7 and anchor 2 become 4 and 2.
        state.range = { std::min(state.range.cursor, n), std::min(state.range.anchor, n) };
        if (!state.range_known)
            state.range = CursorRange::at(n);
        state.last_text = m_text;
    }

    // Space and sensing come first, from last frame's height, so that the
    // press that focuses the field is seen in the same frame.
    uint32_t shown_rows = m_rows;
    if (m_multiline) {
        // Measured with the same bullets and wrap width as the painted galley. This is the text
        // before this frame's edits, so a new line makes the field grow one frame later.
        auto measured = m_password ? ctx.layout(LayoutJob::simple(utf8::encode(masked(utf8::count(m_text))), format, inner_width))
                                   : ctx.layout_simple(m_text, format, inner_width);
        // With 3 rows desired and at most 12, a text of 1 row gets 3, 7 gets 7 and 20 gets 12. The
        // upper bound is raised to m_rows because std::clamp needs ordered bounds.
        shown_rows = std::clamp(static_cast<uint32_t>(measured->rows().size()), m_rows, std::max(m_rows, m_max_rows));
    }
    float inner_height = m_multiline ? row_height * shown_rows : row_height;
    Vec2 size { width, inner_height + 2 * margin.y };
    Rect rect = ui.allocate_space(size);
    // Focusable, but Enter and Space edit the text instead of activating it.
    Response response = ui.interact(rect, id, m_interactive ? Sense { true, true, false } : Sense::hover());
    if (m_interactive)
        ctx.register_focusable(id, response.layer);
    Rect inner = rect.expand2({ -margin.x, -margin.y });
    if (response.hovered && m_interactive)
        ctx.set_cursor(Cursor::Text);

    // Edits collect in the buffer; m_text keeps its old value until they are written back after
    // the event loop.
    TextBuffer buffer(m_text, state.range);
    bool changed = false;
    bool enter = false;
    // Lays the text out as displayed. Input handling passes no composition, so that galley
    // positions equal buffer positions; painting passes it, which shifts everything after the
    // cursor.
    auto galley_for = [&](std::u32string const& chars, std::string const& preedit) {
        LayoutJob job;
        // A single-line field does not wrap; it scrolls sideways instead.
        job.wrap_width = m_multiline ? inner_width : std::numeric_limits<float>::infinity();
        std::u32string shown = m_password ? masked(chars.size()) : chars;
        if (preedit.empty()) {
            job.append(utf8::encode(shown), 0, format);
        } else {
            // Reads state.range, not the buffer's, so a call with a composition must come after
            // the range is stored back. The minimum keeps substr from throwing on a start past the
            // end.
            uint32_t at = std::min<uint32_t>(state.range.cursor, static_cast<uint32_t>(shown.size()));
            TextFormat composing = format;
            composing.underline = true;
            job.append(utf8::encode(std::u32string_view(shown).substr(0, at)), 0, format);
            job.append(preedit, 0, composing);
            job.append(utf8::encode(std::u32string_view(shown).substr(at)), 0, format);
        }
        return ctx.layout(job);
    };

    // Pointer: a press focuses and places the cursor, a drag selects, a
    // double click selects a word.
    auto galley_origin = [&]() { return Vec2 { inner.min.x - state.scroll_x, inner.min.y - state.scroll_y }; };
    // A drag counts only when the field already has the focus; a press asks for it itself.
    if (m_interactive && (response.pressed || (response.dragged && ctx.has_focus(id)))) {
        auto g = galley_for(buffer.chars(), {});
        auto pos = ctx.input().interact_pos().value_or(inner.min);
        // The origin includes the scroll: at scroll_x 40, a press 10 right of the inner edge is
        // looked up at x 50.
        uint32_t at = g->cursor_at(pos - galley_origin());
        if (response.pressed) {
            ctx.request_focus(id);
            buffer.move_to(at, ctx.input().modifiers().shift ? Selecting::Yes : Selecting::No);
        } else if (response.decidedly_dragged) {
            buffer.move_to(at, Selecting::Yes);
        }
        state.column_x.reset();
    }
    // Comes after the press handling, so that the word selection replaces the cursor a press in
    // this frame has set.
    if (m_interactive && response.double_clicked) {
        auto g = galley_for(buffer.chars(), {});
        auto pos = ctx.input().interact_pos().value_or(inner.min);
        buffer.select_word_at(g->cursor_at(pos - galley_origin()));
    }

    // Asked after the pointer handling, because that may just have requested the focus.
    bool focused = ctx.has_focus(id) && m_interactive;
    if (focused) {
        // Must run before the buffer changes, since it saves the state to return to. A merging
        // edit saves nothing while the last one is recent: typing at 0.0, 0.5 and 1.0 s is one
        // step, and a key at 2.0 s starts another.
        auto remember = [&](bool merge) {
            double now = ctx.time();
            // An empty history gets a snapshot in any case, or the edit would have nothing to go
            // back to.
            if (!(merge && now - state.last_edit < undo_merge_seconds && !state.undo.empty())) {
                state.undo.push_back({ buffer.chars(), buffer.range() });
                if (state.undo.size() > undo_limit)
                    state.undo.erase(state.undo.begin());
            }
            state.redo.clear();
            // Moves on with merged edits too, so the window is measured from the last edit, not
            // from the start of the step.
            state.last_edit = now;
        };
        // Shared by typing, pasting and Enter. Text that is empty after cleaning still goes on if
        // there is a selection to replace; otherwise it is dropped before it can leave an undo
        // step.
        auto insert = [&](std::u32string_view text, bool merge) {
            std::u32string clean = sanitize_input(text, m_multiline);
            if (clean.empty() && !buffer.range().has_selection())
                return;
            remember(merge);
            // The |= runs the call even when changed is already true, which a short-circuiting ||
            // would not.
            changed |= buffer.insert(clean, m_char_limit);
        };
        // A password field copies nothing, and without a selection the clipboard keeps its
        // content.
        auto copy_selection = [&]() {
            if (!m_password && buffer.range().has_selection())
                ctx.copy_text(utf8::encode(buffer.selected()));
        };
        for (auto const& e : ctx.input().events()) {
            // Typed text may merge into one undo step, while a paste is a step of its own. The
            // generic lambda at the end accepts the remaining event types, which std::visit
            // requires.
            std::visit(Overloaded {
                           [&](event::Text const& t) { insert(utf8::decode_all(t.text), true); },
                           [&](event::Paste const& p) { insert(utf8::decode_all(p.text), false); },
                           [&](event::Copy const&) { copy_selection(); },
                           [&](event::Cut const&) {
                               copy_selection();
                               // Repeats the test of copy_selection, so nothing is removed that
                               // was not copied.
                               if (!m_password && buffer.range().has_selection()) {
                                   remember(false);
                                   // Inserting nothing replaces the selection with nothing.
                                   changed |= buffer.insert({});
                               }
                           },
                           [&](event::CompositionUpdate const& c) { state.preedit = c.text; },
                           [&](event::CompositionEnd const&) { state.preedit.clear(); },
                           [&](event::KeyEvent const& k) {
                               if (!k.pressed)
                                   return;
                               auto m = k.modifiers;
                               bool command = m.ctrl || m.command;
                               Movement word = command ? Movement::Word : Movement::Character;
                               Selecting select = m.shift ? Selecting::Yes : Selecting::No;
                               switch (k.key) {
                               case Key::Backspace:
                                   // Plain deletions merge like typing; deleting a word is its own
                                   // undo step.
                                   remember(!command);
                                   changed |= buffer.delete_backward(word);
                                   break;
                               case Key::Delete:
                                   remember(!command);
                                   changed |= buffer.delete_forward(word);
                                   break;
                               case Key::ArrowLeft:
                                   buffer.move_left(word, select);
                                   state.column_x.reset();
                                   break;
                               case Key::ArrowRight:
                                   buffer.move_right(word, select);
                                   state.column_x.reset();
                                   break;
                               case Key::Home:
                               case Key::End:
                               case Key::ArrowUp:
                               case Key::ArrowDown: {
                                   // The ends of the whole text need no layout, unlike the ends of
                                   // a row below.
                                   if (command && (k.key == Key::Home || k.key == Key::End)) {
                                       buffer.move_to(k.key == Key::Home ? 0 : buffer.size(), select);
                                       state.column_x.reset();
                                       break;
                                   }
                                   // Laid out anew for this key, because earlier events of the
                                   // same frame may have changed the text.
                                   auto g = galley_for(buffer.chars(), {});
                                   uint32_t c = buffer.range().cursor;
                                   uint32_t row = g->row_of_cursor(c);
                                   if (k.key == Key::Home) {
                                       buffer.move_to(g->row_begin(row), select);
                                       state.column_x.reset();
                                   } else if (k.key == Key::End) {
                                       buffer.move_to(g->row_end(row), select);
                                       state.column_x.reset();
                                   } else {
                                       // The first vertical move takes the cursor's own x and
                                       // later ones reuse it: going from x 120 through a row that
                                       // ends at 40 comes back to 120 on the next long row.
                                       float x = state.column_x.value_or(g->cursor_rect(c).min.x);
                                       bool up = k.key == Key::ArrowUp;
                                       if (up && row == 0)
                                           buffer.move_to(0, select);
                                       else if (!up && row + 1 >= g->rows().size())
                                           buffer.move_to(buffer.size(), select);
                                       else {
                                           auto const& target = g->rows()[up ? row - 1 : row + 1];
                                           // Aims at the vertical middle of the target row, clear
                                           // of its borders with the neighbouring rows.
                                           buffer.move_to(g->cursor_at({ x, target.rect.center().y }), select);
                                       }
                                       // Kept at the ends of the text too: Up in the first row
                                       // jumps to position 0, and Down then still aims for the old
                                       // column.
                                       state.column_x = x;
                                   }
                                   break;
                               }
                               case Key::Enter:
                                   // With Ctrl or Alt, Enter neither breaks the line nor counts as
                                   // enter_pressed.
                                   if (m.ctrl || m.alt)
                                       break;
                                   enter = true;
                                   if (m_multiline)
                                       insert(U"\n", false);
                                   break;
                               case Key::Escape:
                                   // Only the composition ends here; the focus is given up after
                                   // the loop.
                                   state.preedit.clear();
                                   break;
                               case Key::A:
                                   if (command)
                                       buffer.select_all();
                                   break;
                               case Key::C:
                                   if (command)
                                       copy_selection();
                                   break;
                               case Key::X:
                                   if (command) {
                                       // Same steps as the Cut event. If both arrive for one key
                                       // press, the second finds no selection and leaves the
                                       // clipboard alone.
                                       copy_selection();
                                       if (!m_password && buffer.range().has_selection()) {
                                           remember(false);
                                           changed |= buffer.insert({});
                                       }
                                   }
                                   break;
                               case Key::Z:
                               case Key::Y: {
                                   if (!command)
                                       break;
                                   bool redo = k.key == Key::Y || m.shift;
                                   // Undo and redo mirror each other: the current state goes onto
                                   // one stack and the top of the other is restored. With A and B
                                   // in undo and C in the buffer, undoing moves C to redo and
                                   // brings B back.
                                   auto& from = redo ? state.redo : state.undo;
                                   auto& to = redo ? state.undo : state.redo;
                                   if (from.empty())
                                       break;
                                   to.push_back({ buffer.chars(), buffer.range() });
                                   Snapshot s = std::move(from.back());
                                   from.pop_back();
                                   buffer = TextBuffer(utf8::encode(s.text), s.range);
                                   changed = true;
                                   // Closes the merge window, so typing right after an undo starts
                                   // a new step.
                                   state.last_edit = -1e9;
                                   break;
                               }
                               default:
                                   break;
                               }
                           },
                           [](auto const&) {},
                       },
                e);
        }
        // Done after the loop, so events that follow Enter in the same frame are still applied.
        if (enter && !m_multiline && !m_keep_focus_on_enter)
            ctx.surrender_focus(id);
        if (ctx.input().key_pressed(Key::Escape))
            ctx.surrender_focus(id);
    } else if (!ctx.is_measuring()) {
        // An unseen pass keeps what is being composed.
        state.preedit.clear();
    }

    if (changed) {
        m_text = buffer.utf8();
        // Keeps the next frame from taking this edit for a change by the owner.
        state.last_text = m_text;
        response.mark_changed();
    }
    // Stored even when the text is unchanged, since moving the cursor changes only the range. The
    // painting below reads it from here.
    state.range = buffer.range();
    state.range_known = true;
    // Asked again, because Enter or Escape may have given the focus up.
    response.has_focus = ctx.has_focus(id);
    ctx.report_focus(id, response.has_focus);
    // An unseen pass neither loses nor gains the focus.
    response.lost_focus = ctx.had_focus(id) && !response.has_focus && !ctx.is_measuring();
    response.gained_focus = response.has_focus && !ctx.had_focus(id);

    // Painting.
    auto& painter = ui.painter();
    if (m_frame && ui.is_rect_visible(rect)) {
        Stroke stroke = response.has_focus ? visuals.selection_stroke : response.hovered ? visuals.hovered.bg_stroke : visuals.inactive.bg_stroke;
        if (stroke.is_empty())
            stroke = visuals.noninteractive.bg_stroke;
        painter.rect(rect, CornerRadii::same(visuals.inactive.rounding), visuals.extreme_bg_color, stroke);
    }
    bool show_hint = m_text.empty() && state.preedit.empty();
    std::shared_ptr<Galley const> galley;
    if (show_hint) {
        TextFormat hint = format;
        hint.color = hint_color;
        galley = ctx.layout(LayoutJob::simple(m_hint, hint, m_multiline ? inner_width : std::numeric_limits<float>::infinity()));
    } else {
        galley = galley_for(buffer.chars(), response.has_focus ? state.preedit : std::string());
    }
    // The cursor in the displayed text (after a composition it stands at
    // the composition's end).
    uint32_t shown_cursor = state.range.cursor + (response.has_focus ? static_cast<uint32_t>(utf8::count(state.preedit)) : 0);
    // The hint's galley is not the text, so the cursor gets a place of its own at the start.
    Rect cursor_rect = show_hint ? Rect::from_min_size({ 0, 0 }, { 0, row_height }) : galley->cursor_rect(shown_cursor);
    // Keep the cursor in view.
    if (response.has_focus) {
        if (!m_multiline) {
            // In a width of 100, a cursor at x 130 sets the scroll to 31 and lands at 99, leaving
            // one unit for the caret.
            if (cursor_rect.min.x - state.scroll_x > inner.width() - 1)
                state.scroll_x = cursor_rect.min.x - inner.width() + 1;
            if (cursor_rect.min.x - state.scroll_x < 0)
                state.scroll_x = cursor_rect.min.x;
        } else {
            if (cursor_rect.max.y - state.scroll_y > inner.height())
                state.scroll_y = cursor_rect.max.y - inner.height();
            // Tested last, so the top of the row wins when a row is taller than the field.
            if (cursor_rect.min.y - state.scroll_y < 0)
                state.scroll_y = cursor_rect.min.y;
        }
    }
    // Pulls the scroll back when the text became shorter. The extra 1 matches the room kept for
    // the caret above, and the inner maximum keeps the clamp bounds ordered for text that fits.
    state.scroll_x = std::clamp(state.scroll_x, 0.0f, std::max(0.0f, galley->size().x - inner.width() + 1));
    state.scroll_y = std::clamp(state.scroll_y, 0.0f, std::max(0.0f, galley->size().y - inner.height()));
    // Taken only now that the scroll is final; the pointer code used last frame's scroll, which is
    // what the user clicked on.
    Vec2 origin = galley_origin();
    // The extra 1 keeps a caret at the left edge whole: at a width of 2 it reaches from -1 to 1.
    Painter text_painter = painter.with_clip_rect(inner.expand(1));
    if (ui.is_rect_visible(rect)) {
        if (response.has_focus && state.range.has_selection() && !show_hint) {
            for (uint32_t i = state.range.min(); i < state.range.max(); ++i) {
                Rect cell = galley->char_rect(i).translate(origin);
                // A character without width gets 3, so that selecting it still shows.
                if (cell.width() <= 0)
                    cell.max.x = cell.min.x + 3;
                text_painter.rect_filled(cell, {}, visuals.selection_bg);
            }
        }
        // Painted over the selection and under the caret.
        text_painter.galley(origin, galley);
        if (response.has_focus) {
            Rect caret = cursor_rect.translate(origin);
            float w = visuals.text_cursor_width;
            text_painter.rect_filled(Rect::from_min_max({ caret.min.x - w / 2, caret.min.y }, { caret.min.x + w / 2, caret.max.y }), {}, visuals.text_cursor_color);
        }
    }
    // Outside the visibility test, so a focused field that is out of view still reports its
    // cursor.
    if (response.has_focus)
        ctx.set_text_input_rect(cursor_rect.translate(origin));

    TextEditOutput out;
    out.response = response;
    out.galley = galley;
    out.galley_pos = origin;
    out.cursor = state.range;
    // Set for multi-line fields too.
    out.enter_pressed = enter;
    return out;
}

}

/*
 * Runs one frame of the interface: it takes the raw input, lets widgets register and paint, and
 * returns draw lists with platform requests. Widgets are drawn and tested in the same pass, so
 * begin_frame decides hover and presses from the rectangles of the last frame, and interact then
 * answers each widget from that decision. Painting goes into shapes kept per layer, which
 * end_frame sorts and tessellates. Modals, popups and focus are tracked by what was reported
 * during the frame, so begin_frame and end_frame must be paired around the drawing.
 */
#include "ui/core/context.h"

#include "ui/core/paint/tessellator.h"
#include "ui/core/text/emoji_font.h"
#include "ui/core/text/font_atlas.h"
#include "ui/core/texture_cache.h"
#include "ui/core/ui.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Does nothing on either request. It stands in when no signal is given, so that m_repaint_signal
// is not null.
class RecordingRepaintSignal final : public RepaintSignal {
public:
    void request_repaint() override { }
    void request_repaint_after(double) override { }
};

struct BoolAnimation {
    float value { 0 };
    bool target { false };
};

// `from` is the value at the moment the target last changed; its distance to `target` sets the
// speed of the movement.
struct ValueAnimation {
    float value { 0 };
    float from { 0 };
    float target { 0 };
};

}

Context::Context(std::unique_ptr<RenderBackend> backend)
    : m_backend(std::move(backend))
    , m_repaint_signal(std::make_shared<RecordingRepaintSignal>())
{
    // ImGui's current context is a global. The one found here is put back at the end, so creating
    // a second Context does not take over from the first.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_imgui);
    auto& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Large meshes may exceed 16-bit indices; both renderers in use honour
    // per-command vertex offsets.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    m_fonts = std::make_unique<FontAtlas>(*io.Fonts);
    m_fonts->request(FontKey::for_pixels(15, FaceId::InterRegular));
    m_textures = std::make_unique<TextureCache>(*m_backend);
    ImGui::SetCurrentContext(previous ? previous : m_imgui);
}

Context::~Context()
{
    // The draw lists in the layers and the font atlas refer to data of the ImGui context, so they
    // are released while it still exists and is current.
    ImGui::SetCurrentContext(m_imgui);
    m_textures.reset();
    m_layers.clear();
    m_fonts.reset();
    ImGui::DestroyContext(m_imgui);
}

void Context::set_repaint_signal(std::shared_ptr<RepaintSignal> signal)
{
    m_repaint_signal = signal ? std::move(signal) : std::make_shared<RecordingRepaintSignal>();
}

void Context::make_current()
{
    ImGui::SetCurrentContext(m_imgui);
}

// Called before NewFrame because ImGui locks the atlas while a frame is running. Glyphs first
// asked for during a frame therefore wait for the next one.
void Context::prepare_fonts()
{
    ImGui::SetCurrentContext(m_imgui);
    if (m_fonts->needs_rebuild()) {
        m_fonts->rebuild();
        m_backend->upload_font_atlas(*ImGui::GetIO().Fonts);
    }
}

void Context::begin_frame(RawInput raw)
{
    prepare_fonts();
    m_input.begin_frame(std::move(raw), m_input);

    auto& io = ImGui::GetIO();
    Rect screen = m_input.screen_rect();
    io.DisplaySize = { std::max(screen.width(), 1.0f), std::max(screen.height(), 1.0f) };
    io.DisplayFramebufferScale = { pixels_per_point(), pixels_per_point() };
    // ImGui asserts that the time step is above zero, so a step of 0 is raised to 0.0001 seconds.
    io.DeltaTime = std::max(m_input.stable_dt(), 1e-4f);
    ImGui::NewFrame();

    ++m_frame;
    m_in_frame = true;
    m_output = {};
    m_commands.clear();
    m_repaint_after = std::numeric_limits<double>::infinity();
    // The swap keeps last frame's rectangles for the hit test further down, which must come after
    // this loop. A layer that is not shown again has no rectangles left one frame later.
    for (auto& [id, layer] : m_layers) {
        layer.previous_rects.swap(layer.rects);
        layer.rects.clear();
        layer.shapes.clear();
    }
    m_previous_widgets.swap(m_widgets);
    m_widgets.clear();
    m_names.clear();
    m_previous_focusables.swap(m_focusables);
    m_focusables.clear();
    m_modals_this_frame.clear();
    m_popups_shown.clear();
    m_current_modal.clear();
    m_tooltip_candidate_seen = false;
    m_focus_reported_before = m_focus_reported;
    m_focus_reported = {};

    // The widget under the pointer, from the last frame: only it senses
    // hover and presses among the widgets that overlap there.
    m_hover_hit = hit_test(m_previous_widgets);
    if (m_input.primary_pressed()) {
        // The pressed widget stays active until end_frame finds no button down, so a drag
        // continues when the pointer leaves the widget. A press on empty ground leaves this null.
        m_active_id = m_hover_hit;
        m_active_dragged = false;
        // A press elsewhere takes the keyboard focus away; the widget that
        // was pressed may take it for itself.
        if (!m_focus.is_null() && m_hover_hit != m_focus)
            m_focus = {};
        m_focus_visible = false;
    }
    m_focus_ring.reset();
    drop_focus_below_modal();
    handle_focus_keys();

    // The main layer is touched in every frame and covers the screen, even when nothing is painted
    // on it.
    layer_shapes(LayerId::main());
    register_layer_rect(LayerId::main(), screen);
}

// Walks the widgets from the last registered to the first, so of two that overlap on one layer the
// later one wins. Disabled and non-interactive widgets are passed over and do not block those
// beneath. The result is null without a pointer or a match.
Id Context::hit_test(std::vector<WidgetRecord> const& widgets) const
{
    auto pointer = m_input.pointer_pos();
    if (!pointer)
        return {};
    auto top = layer_at(*pointer);
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        if (!it->sense.interactive() || !it->enabled || !it->rect.contains(*pointer))
            continue;
        if (top && !(it->layer == *top))
            continue;
        if (!layer_accepts_input(it->layer))
            continue;
        return it->id;
    }
    return {};
}

FrameOutput Context::end_frame()
{
    FrameOutput out;
    // A tooltip candidate lasts only while some widget reports it again in each frame.
    if (!m_tooltip_candidate_seen)
        m_tooltip_candidate = {};
    m_galleys.end_frame();
    m_meshes.end_frame();

    // The modal stack keeps the modals shown in this frame in opening
    // order: those that were open stay where they were, new ones go on top.
    {
        // With A and B on the stack and C and B shown in this frame, A drops out, B keeps its
        // place and C goes on top: the result is B, C.
        std::vector<Id> stack;
        for (Id id : m_modal_stack) {
            if (std::find(m_modals_this_frame.begin(), m_modals_this_frame.end(), id) != m_modals_this_frame.end())
                stack.push_back(id);
        }
        for (Id id : m_modals_this_frame) {
            if (std::find(stack.begin(), stack.end(), id) == stack.end())
                stack.push_back(id);
        }
        m_modal_stack = std::move(stack);
    }
    // Popups that were not drawn in this frame are closed.
    std::erase_if(m_open_popups, [this](Id id) {
        return std::find(m_popups_shown.begin(), m_popups_shown.end(), id) == m_popups_shown.end();
    });

    // The focus ring comes first because anything painted after the layers are sorted and
    // tessellated would miss this frame.
    paint_focus_ring();
    update_layers_for_frame();
    tessellate(out);
    ImGui::EndFrame();

    // A widget that appeared under a resting pointer gets its hover only
    // in the next frame; ask for that frame.
    if (m_input.pointer_pos() && hit_test(m_widgets) != m_hover_hit)
        request_repaint();
    // Cleared only now, after the widgets were drawn, so the active widget could still see the
    // release in interact and report its click or the end of its drag.
    if (!m_input.any_down())
        m_active_id = {};

    out.screen_rect = screen_rect();
    out.pixels_per_point = pixels_per_point();
    out.platform = std::move(m_output);
    out.viewport_commands = std::move(m_commands);
    out.repaint_after = m_repaint_after;
    m_in_frame = false;
    return out;
}

FrameOutput Context::run(RawInput input, std::function<void(Ui&)> const& draw)
{
    begin_frame(std::move(input));
    {
        // The root Ui is destroyed at the end of this block, before end_frame closes the frame.
        Ui root = Ui::root(*this);
        draw(root);
    }
    return end_frame();
}

// Rebuilds the bottom-to-top order from the layers used in this frame, then drops old ones. An
// unpinned layer last used in frame 10 is kept through frame 130 and removed in frame 131.
void Context::update_layers_for_frame()
{
    m_layer_order.clear();
    for (auto& [id, layer] : m_layers) {
        if (layer.last_used_frame == m_frame)
            m_layer_order.push_back(id);
    }
    // Within one order, unpinned layers come first, sorted by z, and pinned ones lie above them by
    // rank. An unpinned layer with z 9 is thus still below a layer pinned at rank 1.
    std::sort(m_layer_order.begin(), m_layer_order.end(), [this](LayerId const& a, LayerId const& b) {
        if (a.order != b.order)
            return a.order < b.order;
        auto const& la = m_layers.at(a);
        auto const& lb = m_layers.at(b);
        if (la.rank.has_value() != lb.rank.has_value())
            return !la.rank.has_value();
        if (la.rank && *la.rank != *lb.rank)
            return *la.rank < *lb.rank;
        return la.z < lb.z;
    });
    // Layers unused for a while give their memory back.
    std::erase_if(m_layers, [this](auto const& entry) { return !entry.second.rank && entry.second.last_used_frame + 120 < m_frame; });
}

void Context::tessellate(FrameOutput& out)
{
    TessellationParams params;
    params.atlas = m_fonts.get();
    params.ctx = this;
    params.pixels_per_point = pixels_per_point();
    DrawInputs const inputs { params.pixels_per_point, m_fonts->generation(), screen_rect(), true };
    bool incomplete = false;
    auto& io = ImGui::GetIO();
    for (auto const& id : m_layer_order) {
        auto& layer = m_layers.at(id);
        if (!layer.draw_list)
            layer.draw_list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        ImDrawList& list = *layer.draw_list;
        // An unchanged layer keeps the list it has: most frames repaint
        // what is on screen already.
        if (!(layer.drawn_with == inputs && layer.shapes == layer.drawn)) {
            list._ResetForNewFrame();
            list.PushTextureID(io.Fonts->TexID);
            list.PushClipRectFullScreen();
            params.text_incomplete = false;
            tessellate_layer(layer.shapes, list, params);
            ++m_tessellated_layers;
            list.PopClipRect();
            list.PopTextureID();
            incomplete = incomplete || params.text_incomplete;
            layer.drawn_with = inputs;
            // `inputs` always carries true in its last place, so a layer drawn with missing glyphs
            // does not compare equal in the next frame and is tessellated again, even if its
            // shapes are unchanged.
            layer.drawn_with.complete = !params.text_incomplete;
            // The shapes just drawn are kept; the next frame records into
            // the older ones' storage.
            std::swap(layer.shapes, layer.drawn);
            layer.drawn_digest = digest_draw_list(list);
        }
        // Empty lists are left out. The output only borrows the pointer: the layer owns the list,
        // and a later frame may rewrite or free it, so it has to be rendered before then.
        if (list.VtxBuffer.Size > 0) {
            out.draw_lists.push_back(&list);
            out.draw_list_digests.push_back(layer.drawn_digest);
        }
    }
    // Text whose glyphs are not baked yet is painted once the atlas has been
    // rebuilt, at the start of the next frame.
    if (incomplete || m_fonts->needs_rebuild())
        request_repaint();
}

// Finds or creates the layer and marks it as used in this frame, which is what brings it into the
// drawing order. A layer last used in frame 7 keeps its z when asked for in frame 8, but gets a
// new top z in frame 9.
LayerShapes& Context::layer_shapes(LayerId id)
{
    auto it = m_layers.find(id);
    if (it == m_layers.end()) {
        it = m_layers.emplace(id, Layer {}).first;
        it->second.id = id;
        it->second.z = m_next_z++;
    }
    auto& layer = it->second;
    if (layer.last_used_frame != m_frame) {
        // A layer that comes back after not being shown lies above the
        // others of its order, like a newly opened one.
        if (layer.last_used_frame + 1 < m_frame && layer.last_used_frame != 0)
            layer.z = m_next_z++;
        layer.last_used_frame = m_frame;
    }
    return layer.shapes;
}

Painter Context::layer_painter(LayerId layer)
{
    layer_shapes(layer);
    return Painter(*this, layer, screen_rect());
}

// Rectangles add up within a frame: the layer takes the pointer wherever one of them contains it.
void Context::register_layer_rect(LayerId layer, Rect rect)
{
    layer_shapes(layer);
    m_layers.at(layer).rects.push_back(rect);
}

// The rank also keeps the layer, with its draw list, from being dropped when it goes unused.
void Context::pin_layer(LayerId layer, int rank)
{
    layer_shapes(layer);
    m_layers.at(layer).rank = rank;
}

void Context::move_to_top(LayerId layer)
{
    layer_shapes(layer);
    m_layers.at(layer).z = m_next_z++;
}

// Searches from the top layer down. The four orders skipped here do not hold the pointer back from
// what lies beneath, and an empty result means that no remaining layer claims the point.
std::optional<LayerId> Context::layer_at(Vec2 pos) const
{
    for (auto it = m_layer_order.rbegin(); it != m_layer_order.rend(); ++it) {
        if (it->order == Order::Background || it->order == Order::Debug || it->order == Order::Tooltip || it->order == Order::Overlay)
            continue;
        auto found = m_layers.find(*it);
        if (found == m_layers.end())
            continue;
        // During a frame the current rectangles are still being gathered, so the last frame's are
        // used. Between frames the set just finished is complete and is used instead.
        auto const& rects = found->second.last_used_frame == m_frame && !m_in_frame ? found->second.rects : found->second.previous_rects;
        for (auto const& r : rects) {
            if (r.contains(pos))
                return *it;
        }
    }
    return std::nullopt;
}

bool Context::is_topmost_at(LayerId layer, Vec2 pos) const
{
    auto top = layer_at(pos);
    // A point that no layer claims counts as topmost for whichever layer asks.
    return !top || *top == layer;
}

// Without a modal each layer takes input. With one, lower orders are shut out and higher ones stay
// open; within the modal order the z decides.
bool Context::layer_accepts_input(LayerId layer) const
{
    if (m_modal_stack.empty())
        return true;
    if (layer.order > Order::Modal)
        return true;
    if (layer.order < Order::Modal)
        return false;
    LayerId top { Order::Modal, m_modal_stack.back() };
    auto t = m_layers.find(top);
    auto l = m_layers.find(layer);
    if (t == m_layers.end() || l == m_layers.end())
        return layer == top;
    // Layers raised after the topmost modal, such as areas opened from its content, have a higher
    // z and stay usable; modals beneath it have a lower one and are blocked.
    return l->second.z >= t->second.z;
}

// Prefers this frame's record and falls back to the last frame's, so a widget that is not drawn
// yet can still be found. Of several records with one id the latest wins.
std::optional<WidgetRecord> Context::widget(Id id) const
{
    for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it) {
        if (it->id == id)
            return *it;
    }
    for (auto it = m_previous_widgets.rbegin(); it != m_previous_widgets.rend(); ++it) {
        if (it->id == id)
            return *it;
    }
    return std::nullopt;
}

void Context::name_widget(Id id, WidgetName::Kind kind, std::string_view name)
{
    if (m_keep_names && m_measuring == 0 && !name.empty())
        m_names.push_back({ id, kind, std::string(name) });
}

LayerShapes const* Context::find_layer_shapes(LayerId layer) const
{
    auto it = m_layers.find(layer);
    if (it == m_layers.end() || it->second.last_used_frame != m_frame)
        return nullptr;
    // `drawn` is right for both outcomes of tessellate: after a redraw the new shapes were swapped
    // into it, and for an unchanged layer it equals them. During a frame it still holds the shapes
    // drawn before.
    return &it->second.drawn;
}

// Registers the widget for the next hit test and builds its response from state settled in
// begin_frame. The order of calls matters, since a widget registered later lies above earlier ones
// on its layer.
Response Context::interact(LayerId layer, Rect clip, Rect rect, Id id, Sense sense, bool enabled)
{
    Response r;
    r.id = id;
    r.rect = rect;
    r.layer = layer;
    r.sense = sense;
    r.enabled = enabled;
    r.ctx = this;
    // A measuring pass leaves no trace: the widget is not registered, takes no focus and reports
    // no interaction.
    if (m_measuring > 0) {
        r.enabled = false;
        return r;
    }
    m_widgets.push_back({ id, rect.intersect(clip), layer, sense, enabled });
    if (sense.focusable && enabled && !id.is_null())
        register_focusable(id, layer);

    auto pointer = m_input.pointer_pos();
    r.contains_pointer = pointer && clip.contains(*pointer) && rect.contains(*pointer) && layer_accepts_input(layer)
        && is_topmost_at(layer, *pointer);
    r.has_focus = has_focus(id) && layer_accepts_input(layer);
    if (r.has_focus)
        m_focus_reported = id;
    if (r.has_focus && sense.click && sense.focusable)
        m_focus_ring = WidgetRecord { id, rect.intersect(clip), layer, sense, enabled };
    // Both edges compare with the focus reported in the last frame, so each is true for a single
    // frame.
    r.gained_focus = r.has_focus && !had_focus(id);
    r.lost_focus = had_focus(id) && !r.has_focus;

    // While one widget is held, the others do not light up as the pointer passes over them.
    bool free = m_active_id.is_null() || m_active_id == id;
    if (!enabled || !sense.interactive()) {
        r.hovered = r.contains_pointer && (m_active_id.is_null() || m_active_id == id || !m_input.any_down());
        return r;
    }
    r.hovered = r.contains_pointer && free && (m_hover_hit.is_null() || m_hover_hit == id);

    if (!id.is_null() && m_active_id == id) {
        bool pressed_now = m_input.primary_pressed();
        r.pressed = pressed_now;
        r.is_pointer_button_down_on = m_input.button_down(PointerButton::Primary) || pressed_now;
        if (sense.drag) {
            r.drag_started = pressed_now;
            r.dragged = r.is_pointer_button_down_on;
            r.decidedly_dragged = m_input.is_decidedly_dragging();
            r.drag_delta = m_input.pointer_delta();
            r.drag_stopped = m_input.button_released(PointerButton::Primary);
        }
        // A click counts when the button is released over the widget that took the press. Letting
        // go outside its rectangle cancels it.
        if (sense.click && m_input.button_released(PointerButton::Primary) && m_input.button_clicked(PointerButton::Primary)) {
            auto at = m_input.interact_pos();
            if (at && rect.contains(*at)) {
                r.clicked = true;
                r.double_clicked = m_input.button_double_clicked(PointerButton::Primary);
            }
        }
    }
    if (sense.click && r.hovered) {
        r.secondary_clicked = m_input.button_clicked(PointerButton::Secondary);
        r.middle_clicked = m_input.button_clicked(PointerButton::Middle);
    }
    // Keyboard activation of the focused widget.
    if (sense.click && sense.focusable && r.has_focus) {
        // The single | is deliberate: it evaluates both sides, so Enter and Space are both
        // consumed when they arrive in the same frame. With || the second would be left for
        // another widget.
        bool activated = m_input.consume_key(Modifiers::none(), Key::Enter) | m_input.consume_key(Modifiers::none(), Key::Space);
        r.clicked = r.clicked || activated;
    }
    return r;
}

// The earliest request of the frame wins: 0.5 followed by 0.1 gives 0.1. Negative times count as
// 0.
void Context::request_repaint_after(double seconds)
{
    m_repaint_after = std::min(m_repaint_after, std::max(0.0, seconds));
}

// The first call for an id returns the goal at once, so nothing animates when it first appears.
// After that the value moves by dt / duration: with 0.05 and 0.2 the step is 0.25, and a full
// change takes four frames. Repaints are requested until the goal is reached.
float Context::animate_bool(Id id, bool target, float duration)
{
    auto* state = m_memory.find_mut<BoolAnimation>(id);
    if (!state) {
        m_memory.insert_temp(id, BoolAnimation { target ? 1.0f : 0.0f, target });
        return target ? 1.0f : 0.0f;
    }
    float goal = target ? 1.0f : 0.0f;
    state->target = target;
    if (state->value != goal) {
        float step = duration > 0 ? m_input.stable_dt() / duration : 1.0f;
        state->value = goal > state->value ? std::min(goal, state->value + step) : std::max(goal, state->value - step);
        if (state->value != goal)
            request_repaint();
    }
    return state->value;
}

// Moves at constant speed. From 10 to 30 with duration 0.2 and a frame time of 0.05, the span is
// 20 and the step 5, so it arrives after four frames. A target changed on the way starts a new
// span from the current value, without a jump.
float Context::animate_value(Id id, float target, float duration)
{
    auto* state = m_memory.find_mut<ValueAnimation>(id);
    if (!state) {
        m_memory.insert_temp(id, ValueAnimation { target, target, target });
        return target;
    }
    if (state->target != target) {
        state->from = state->value;
        state->target = target;
    }
    if (state->value != target) {
        float span = std::abs(state->target - state->from);
        float step = duration > 0 && span > 0 ? span * m_input.stable_dt() / duration : span;
        state->value = target > state->value ? std::min(target, state->value + step) : std::max(target, state->value - step);
        if (state->value != target)
            request_repaint();
    }
    return state->value;
}

void Context::register_modal(Id id)
{
    m_modals_this_frame.push_back(id);
}

bool Context::is_topmost_modal(Id id) const
{
    // The stack as of the last frame, with modals first shown in this frame
    // on top (in drawing order).
    Id top;
    if (!m_modal_stack.empty())
        top = m_modal_stack.back();
    // With A on the stack, a modal B first shown in this frame becomes topmost as soon as it
    // registers, not only after end_frame has rebuilt the stack.
    for (Id shown : m_modals_this_frame) {
        if (std::find(m_modal_stack.begin(), m_modal_stack.end(), shown) == m_modal_stack.end())
            top = shown;
    }
    return !id.is_null() && top == id;
}

bool Context::is_popup_open(Id id) const
{
    return std::find(m_open_popups.begin(), m_open_popups.end(), id) != m_open_popups.end();
}

void Context::open_popup(Id id)
{
    if (!is_popup_open(id))
        m_open_popups.push_back(id);
    // A popup opened in this frame counts as shown so that it survives the
    // frame's end even when it is drawn only in the next one.
    m_popups_shown.push_back(id);
}

// Has to be called in each frame in which the popup should stay open. It does not open a closed
// popup, because end_frame only removes entries from the open list.
void Context::keep_popup_open(Id id)
{
    m_popups_shown.push_back(id);
}

void Context::close_popup(Id id)
{
    std::erase(m_open_popups, id);
}

void Context::toggle_popup(Id id)
{
    if (is_popup_open(id))
        close_popup(id);
    else
        open_popup(id);
}

// The key holds the code point in hex and the height, so each size has its own texture: U+1F600 at
// 32 pixels gives emoji:1f600@32. A failed rendering is remembered by the same key and not tried
// again; the caller then gets an empty id.
TextureId Context::emoji_texture(char32_t c, int pixel_height)
{
    std::string key = fmt::format("emoji:{:x}@{}", static_cast<uint32_t>(c), pixel_height);
    if (auto known = m_textures->find(key))
        return known->texture;
    if (m_missing_emoji.contains(key))
        return {};
    auto image = EmojiFont::instance().render(c, pixel_height);
    if (!image) {
        m_missing_emoji.insert(key);
        return {};
    }
    return m_textures->load_image(key, *image).texture;
}

float Context::text_width(std::string_view text, TextFormat const& format)
{
    return layout_simple(text, format)->size().x;
}

// Size and family come from the current style, while the weight is the caller's. The colour is the
// theme's text colour at the time of the call, so a stored format does not follow a later theme
// change.
TextFormat Context::text_format(TextStyle s, uint16_t weight)
{
    auto const& font = style().text_style(s);
    TextFormat f;
    f.size = font.size;
    f.family = font.family;
    f.weight = weight;
    f.color = style().visuals.text_color();
    return f;
}

}

#pragma once

// The GUI context: one per window (or per headless test). It owns the ImGui
// context that supplies the renderer's draw lists, the font atlas and the
// tessellator, and everything the core keeps between frames: input state,
// per-id memory, focus, layers, the modal stack, the galley cache and the
// texture cache. A frame is begin_frame, the views drawing into Ui regions,
// then end_frame, which tessellates every layer and reports what the shell
// must do (cursor, clipboard, IME, viewport commands, when to repaint).

#include "ui/core/id.h"
#include "ui/core/input.h"
#include "ui/core/layer.h"
#include "ui/core/memory.h"
#include "ui/core/paint/frame_digest.h"
#include "ui/core/paint/mesh_cache.h"
#include "ui/core/paint/painter.h"
#include "ui/core/paint/shapes.h"
#include "ui/core/render_backend.h"
#include "ui/core/response.h"
#include "ui/core/style.h"
#include "ui/core/text/galley_cache.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct ImGuiContext;
struct ImDrawList;

namespace ui {

class FontAtlas;
class TextureCache;
class Ui;

enum class Attention : uint8_t {
    Critical,
    Informational,
};

// A request to the window, applied by the shell after the frame.
struct ViewportCommand {
    enum class Kind : uint8_t {
        Close,
        // Keeps the window open after a close request in this frame.
        CancelClose,
        Visible,
        Minimized,
        Focus,
        RequestUserAttention,
        Title,
    };
    Kind kind { Kind::Focus };
    // Visible: shown; Minimized: minimised.
    bool flag { false };
    Attention attention { Attention::Informational };
    std::string title;

    static ViewportCommand close() { return { Kind::Close }; }
    static ViewportCommand cancel_close() { return { Kind::CancelClose }; }
    static ViewportCommand visible(bool shown) { return { Kind::Visible, shown }; }
    static ViewportCommand minimized(bool minimised) { return { Kind::Minimized, minimised }; }
    static ViewportCommand focus() { return { Kind::Focus }; }
    static ViewportCommand request_user_attention(Attention kind) { return { Kind::RequestUserAttention, false, kind }; }
    static ViewportCommand set_title(std::string title) { return { Kind::Title, false, Attention::Informational, std::move(title) }; }
};

// Everything a frame produced for the platform.
struct PlatformOutput {
    Cursor cursor { Cursor::Default };
    std::optional<std::string> copied_text;
    // A text field has the focus: the shell turns IME input on and places
    // the candidate window at this rectangle (points).
    std::optional<Rect> text_input_rect;
};

struct FrameOutput {
    // Draw lists in drawing order; owned by the context, valid until the
    // next frame starts.
    std::vector<ImDrawList*> draw_lists;
    // The fingerprint of each draw list, in the same order.
    std::vector<FrameDigest> draw_list_digests;
    Rect screen_rect;
    float pixels_per_point { 1 };
    PlatformOutput platform;
    std::vector<ViewportCommand> viewport_commands;
    // Seconds from now until the next frame is wanted: 0 for at once,
    // infinity when nothing is pending.
    double repaint_after { std::numeric_limits<double>::infinity() };
};

// Lets other threads ask the window for a frame. The shell installs one
// that wakes its event loop; the default only records the request.
class RepaintSignal {
public:
    virtual ~RepaintSignal() = default;
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(double seconds) = 0;
};

// One interactive widget as registered in a frame, used for hit tests in
// the next frame and by the test harness to find widgets by id.
struct WidgetRecord {
    Id id;
    Rect rect;
    LayerId layer;
    Sense sense;
    bool enabled { true };
};

// A name a widget carries for tests: an explicit test id, or a label for
// a widget whose name is not painted (an icon button's tooltip).
struct WidgetName {
    enum class Kind : uint8_t {
        TestId,
        Label,
    };
    Id id;
    Kind kind { Kind::Label };
    std::string name;
};

struct LayerShapes {
    std::vector<Shape> shapes;
    std::vector<Vec2> points;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    void clear()
    {
        shapes.clear();
        points.clear();
        vertices.clear();
        indices.clear();
    }
    bool operator==(LayerShapes const&) const = default;
};

class Context {
public:
    explicit Context(std::unique_ptr<RenderBackend> backend);
    ~Context();
    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;

    void begin_frame(RawInput input);
    FrameOutput end_frame();
    // begin_frame, the callback with the root Ui covering the screen, end_frame.
    FrameOutput run(RawInput input, std::function<void(Ui&)> const& draw);
    uint64_t frame_number() const { return m_frame; }
    // Makes this context's ImGui context the current one (for renderers).
    void make_current();
    // Builds the font atlas now if it must be rebuilt (before a renderer
    // creates its font texture).
    void prepare_fonts();
    bool in_frame() const { return m_in_frame; }

    InputState& input() { return m_input; }
    InputState const& input() const { return m_input; }
    Memory& memory() { return m_memory; }
    Memory const& memory() const { return m_memory; }
    Rect screen_rect() const { return m_input.screen_rect(); }
    float pixels_per_point() const { return m_input.pixels_per_point(); }
    double time() const { return m_input.time(); }

    // Styles: the active one, and each theme's own for writing.
    Style& style() { return m_dark_active ? m_dark : m_light; }
    Style const& style() const { return m_dark_active ? m_dark : m_light; }
    Style& style_for(SystemTheme theme) { return theme == SystemTheme::Dark ? m_dark : m_light; }
    void set_theme(SystemTheme theme) { m_dark_active = theme == SystemTheme::Dark; }
    SystemTheme theme() const { return m_dark_active ? SystemTheme::Dark : SystemTheme::Light; }
    std::optional<SystemTheme> system_theme() const { return m_input.raw().system_theme; }

    // Text.
    FontAtlas& fonts() { return *m_fonts; }
    GalleyCache& galleys() { return m_galleys; }
    MeshCache& meshes() { return m_meshes; }
    // Layers tessellated since the context was made; a layer whose shapes
    // did not change keeps its draw list and is not counted.
    uint64_t tessellated_layers() const { return m_tessellated_layers; }
    std::shared_ptr<Galley const> layout(LayoutJob const& job) { return m_galleys.layout(job); }
    std::shared_ptr<Galley const> layout_simple(std::string_view text, TextFormat const& format,
        float wrap_width = std::numeric_limits<float>::infinity())
    {
        return m_galleys.layout_simple(text, format, wrap_width);
    }
    // The one-line width of a text in a format.
    float text_width(std::string_view text, TextFormat const& format);
    // A format for a named text style in the active visuals' text colour.
    TextFormat text_format(TextStyle style, uint16_t weight = 400);

    // Painting.
    Painter layer_painter(LayerId layer);
    LayerShapes& layer_shapes(LayerId layer);
    // The debug painter above everything.
    Painter debug_painter() { return layer_painter(LayerId::debug()); }
    // Marks a layer's area for input: the pointer over `rect` hits this
    // layer (from the next frame on).
    void register_layer_rect(LayerId layer, Rect rect);
    // The topmost layer under a point, from the previous frame's layers.
    std::optional<LayerId> layer_at(Vec2 pos) const;
    bool is_topmost_at(LayerId layer, Vec2 pos) const;
    // Whether input may reach a layer at all: false below an open modal.
    bool layer_accepts_input(LayerId layer) const;
    // Raises a layer above the others of its order.
    void move_to_top(LayerId layer);
    // Gives a named layer a fixed place in its order: pinned layers lie
    // above the unpinned ones of the same order, by rank. Once is enough.
    void pin_layer(LayerId layer, int rank);
    // Layers in drawing order as of the last finished frame.
    std::vector<LayerId> const& layer_order() const { return m_layer_order; }

    // Interaction.
    Response interact(LayerId layer, Rect clip, Rect rect, Id id, Sense sense, bool enabled = true);
    // This frame's and the last frame's registered widgets.
    std::vector<WidgetRecord> const& widgets() const { return m_widgets; }
    std::vector<WidgetRecord> const& previous_widgets() const { return m_previous_widgets; }
    std::optional<WidgetRecord> widget(Id id) const;
    // Widget names are kept only when asked for (by the test harness), so
    // that a running window spends nothing on them.
    void set_keep_widget_names(bool keep) { m_keep_names = keep; }
    bool keeps_widget_names() const { return m_keep_names; }
    void name_widget(Id id, WidgetName::Kind kind, std::string_view name);
    // The names given in the current (or last finished) frame.
    std::vector<WidgetName> const& widget_names() const { return m_names; }
    // The shapes a layer holds as of the last finished frame; none for a
    // layer that was not drawn.
    LayerShapes const* find_layer_shapes(LayerId layer) const;
    // The widget a pointer button went down on and that still holds it.
    Id active_id() const { return m_active_id; }
    bool is_anything_being_dragged() const { return !m_active_id.is_null() && m_input.is_decidedly_dragging(); }

    // Layout-only passes (a virtual list measuring rows it does not show):
    // while one runs, widgets register nothing, sense nothing and never
    // have the focus, so that drawing a row twice acts once.
    void begin_measuring() { ++m_measuring; }
    void end_measuring() { --m_measuring; }
    bool is_measuring() const { return m_measuring > 0; }

    // Keyboard focus.
    Id focused_id() const { return m_focus; }
    bool has_focus(Id id) const { return !id.is_null() && m_focus == id && m_measuring == 0; }
    void request_focus(Id id);
    void surrender_focus(Id id);
    // The widget was told it had the focus when it was drawn in the
    // previous frame.
    bool had_focus(Id id) const { return !id.is_null() && m_focus_reported_before == id; }
    // A widget that changed its own focus after sensing (a field that gives
    // the focus up on Enter) reports the state it ended the frame with.
    void report_focus(Id id, bool has);
    // Moves the focus to the next (or previous) widget that takes input, as
    // Tab and Shift+Tab do, and shows its ring.
    enum class FocusMove : uint8_t {
        Next,
        Previous,
    };
    void move_focus(FocusMove move);
    // Called by widgets that can take the focus, in drawing order, for Tab.
    void register_focusable(Id id, LayerId layer);
    // The focus was moved with the keyboard (Tab) and no pointer press came
    // since: focused widgets show their focus ring only then.
    bool focus_visible() const { return m_focus_visible && !m_focus.is_null(); }

    // Cursor, tooltips, clipboard, IME.
    void set_cursor(Cursor cursor) { m_output.cursor = cursor; }
    void copy_text(std::string text) { m_output.copied_text = std::move(text); }
    void set_text_input_rect(Rect rect) { m_output.text_input_rect = rect; }
    void show_tooltip_text(Id id, Rect anchor, std::string_view text);

    // Repaints, on the UI thread during a frame.
    void request_repaint() { request_repaint_after(0); }
    void request_repaint_after(double seconds);
    // Repaints from any thread; valid for the context's lifetime.
    std::shared_ptr<RepaintSignal> repaint_signal() const { return m_repaint_signal; }
    void set_repaint_signal(std::shared_ptr<RepaintSignal> signal);

    void send_viewport_cmd(ViewportCommand command) { m_commands.push_back(std::move(command)); }

    // Animations: a value moving linearly from 0 to 1 (or back) over
    // `duration` seconds towards the target. The first call jumps.
    float animate_bool(Id id, bool target, float duration);
    float animate_value(Id id, float target, float duration);

    // Modal layers. The stack holds the modals shown, in opening order.
    void register_modal(Id id);
    // A modal that is closing in this frame leaves the stack at its end, so
    // that the next Escape already goes to the modal beneath it.
    void unregister_modal(Id id) { std::erase(m_modals_this_frame, id); }
    bool is_topmost_modal(Id id) const;
    std::vector<Id> const& modal_stack() const { return m_modal_stack; }
    bool any_modal_open() const { return !m_modal_stack.empty(); }
    // The modal whose content is being drawn (so areas opened from it lie
    // above it), or null.
    Id current_modal() const { return m_current_modal.empty() ? Id {} : m_current_modal.back(); }
    void push_current_modal(Id id) { m_current_modal.push_back(id); }
    void pop_current_modal() { m_current_modal.pop_back(); }

    // Popups: open state per id. A popup closes on Escape or on a press
    // outside it and its button.
    bool is_popup_open(Id id) const;
    void open_popup(Id id);
    void close_popup(Id id);
    void toggle_popup(Id id);
    // Called by the code that draws an open popup; popups not drawn in a
    // frame are closed at its end.
    void keep_popup_open(Id id);
    bool any_popup_open() const { return !m_open_popups.empty(); }

    TextureCache& textures() { return *m_textures; }
    // The texture of a colour emoji at a pixel height, rasterised on first
    // use; none when the emoji font lacks it.
    TextureId emoji_texture(char32_t c, int pixel_height);
    RenderBackend& backend() { return *m_backend; }

private:
    void update_layers_for_frame();
    void handle_focus_keys();
    // Keyboard focus held by a widget below an open modal is dropped, so
    // that typing and Enter or Space reach only the modal.
    void drop_focus_below_modal();
    void paint_focus_ring();
    // The topmost interactive widget under the pointer among `widgets`.
    Id hit_test(std::vector<WidgetRecord> const& widgets) const;
    void tessellate(FrameOutput& out);

    std::unique_ptr<RenderBackend> m_backend;
    ImGuiContext* m_imgui { nullptr };
    std::unique_ptr<FontAtlas> m_fonts;
    std::unique_ptr<TextureCache> m_textures;
    GalleyCache m_galleys;
    MeshCache m_meshes;
    uint64_t m_tessellated_layers { 0 };
    InputState m_input;
    Memory m_memory;
    Style m_dark { Style::dark() };
    Style m_light { Style::light() };
    bool m_dark_active { true };
    uint64_t m_frame { 0 };
    bool m_in_frame { false };

    // Everything besides a layer's shapes that its tessellation reads.
    struct DrawInputs {
        float pixels_per_point { 0 };
        uint32_t atlas_generation { 0 };
        Rect screen;
        // Cleared for a list with text whose glyphs were not baked yet, so
        // that it is never kept.
        bool complete { false };
        bool operator==(DrawInputs const&) const = default;
    };
    struct Layer {
        LayerId id;
        LayerShapes shapes;
        std::unique_ptr<ImDrawList> draw_list;
        // What the draw list was tessellated from, and with what: a layer
        // whose shapes and inputs are unchanged keeps its list.
        LayerShapes drawn;
        DrawInputs drawn_with;
        FrameDigest drawn_digest;
        uint64_t z { 0 };
        std::optional<int> rank;
        uint64_t last_used_frame { 0 };
        std::vector<Rect> rects;
        std::vector<Rect> previous_rects;
    };
    std::unordered_map<LayerId, Layer, LayerIdHash> m_layers;
    std::vector<LayerId> m_layer_order;
    uint64_t m_next_z { 1 };

    std::vector<WidgetRecord> m_widgets;
    std::vector<WidgetRecord> m_previous_widgets;
    bool m_keep_names { false };
    int m_measuring { 0 };
    std::vector<WidgetName> m_names;
    Id m_hover_hit;
    Id m_active_id;
    bool m_active_dragged { false };

    Id m_focus;
    Id m_focus_reported;
    Id m_focus_reported_before;
    struct Focusable {
        Id id;
        LayerId layer;
    };
    std::vector<Focusable> m_focusables;
    std::vector<Focusable> m_previous_focusables;
    bool m_focus_visible { false };
    // The focused widget's rectangle and layer in this frame, for its ring.
    std::optional<WidgetRecord> m_focus_ring;
    int m_focus_move { 0 };

    std::vector<Id> m_modal_stack;
    std::vector<Id> m_modals_this_frame;
    std::vector<Id> m_current_modal;

    std::vector<Id> m_open_popups;
    std::vector<Id> m_popups_shown;

    PlatformOutput m_output;
    std::vector<ViewportCommand> m_commands;
    double m_repaint_after { std::numeric_limits<double>::infinity() };
    std::shared_ptr<RepaintSignal> m_repaint_signal;

    struct Tooltip {
        Id id;
        Rect anchor;
        std::string text;
    };
    std::optional<Tooltip> m_tooltip;
    std::unordered_set<std::string> m_missing_emoji;
    Id m_tooltip_candidate;
    double m_tooltip_since { 0 };
    bool m_tooltip_candidate_seen { false };

    friend class Painter;
    friend class Response;
};

}

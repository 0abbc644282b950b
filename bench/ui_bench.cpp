// One frame of the UI core laying out and painting many wrapped text blocks,
// next to the same blocks through plain ImGui TextWrapped (which wraps every
// block again in every frame): warm, with the galley cache holding every
// block, and cold, with the wrap width changing in every frame so that
// every block is laid out from scratch (a window being resized). Then one
// frame of a 200-message timeline that is all on screen, and one frame of a
// resize of a full conversation window over a long history. The ratios
// against plain ImGui are printed at the end, both from separate runs and
// from runs that time the two alternately on the same frames.

#include "ui/core/paint/meshes.h"
#include "ui/core/scroll_area.h"
#include "ui/core/text/font_faces.h"
#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/rich/rich_layout.h"
#include "ui/rich/split_runs.h"
#include "ui/testing/harness.h"

#include "interleaved.h"
#include "ratio_report.h"
#include "sample_texts.h"

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <string>
#include <vector>

namespace {

using bench::blocks;

constexpr float wrap_width = 560;

enum class Cache {
    Warm,
    Cold,
};

// The wrap width of a frame: fixed when warm; when cold one of 32 widths in
// turn, more than the galley cache keeps (this frame's and the last).
float frame_wrap(Cache cache, int frame)
{
    return cache == Cache::Warm ? wrap_width : wrap_width - static_cast<float>(frame % 32);
}

// The core's frame of `count` wrapped blocks.
class CoreBlocks {
public:
    CoreBlocks(size_t count, Cache cache)
        : m_count(count)
        , m_cache(cache)
    {
        m_harness.frames(3, [this](ui::Ui& root) { draw(root); });
    }

    int frame()
    {
        m_harness.frame([this](ui::Ui& root) { draw(root); });
        return m_frame;
    }
    size_t galleys() { return m_harness.ctx().galleys().size(); }

private:
    void draw(ui::Ui& root)
    {
        float wrap = frame_wrap(m_cache, m_frame++);
        ui::Ui column = root.child(ui::Rect::from_min_size({ 10, 0 }, { wrap, 1e7f }), ui::Layout::top_down());
        for (size_t i = 0; i < m_count; ++i)
            ui::galley_label(column, root.ctx().layout_simple(blocks()[i], m_format, wrap));
    }

    size_t m_count;
    Cache m_cache;
    ui::testkit::Harness m_harness { { 1180, 780 } };
    ui::TextFormat m_format = ui::TextFormat::simple(15, 400, ui::Color::white());
    int m_frame { 0 };
};

void core_blocks(benchmark::State& state, Cache cache)
{
    CoreBlocks scene(static_cast<size_t>(state.range(0)), cache);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.frame());
    state.counters["galleys"] = static_cast<double>(scene.galleys());
}

// Plain ImGui: the same blocks with TextWrapped in a window of the same
// size, a full frame including its tessellation.
class ImGuiBlocks {
public:
    explicit ImGuiBlocks(size_t count)
        : m_count(count)
        , m_previous(ImGui::GetCurrentContext())
        , m_context(ImGui::CreateContext())
    {
        ImGui::SetCurrentContext(m_context);
        auto& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = { 1180, 780 };
        io.DeltaTime = 1.0f / 60;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        auto bytes = ui::face_bytes(ui::FaceId::InterRegular);
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
        io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), 15, &cfg);
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(uintptr_t(1)));
    }
    ImGuiBlocks(ImGuiBlocks const&) = delete;
    ImGuiBlocks& operator=(ImGuiBlocks const&) = delete;
    ~ImGuiBlocks()
    {
        ImGui::DestroyContext(m_context);
        ImGui::SetCurrentContext(m_previous);
    }

    int frame(float wrap)
    {
        ImGui::SetCurrentContext(m_context);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({ 0, 0 });
        ImGui::SetNextWindowSize({ 1180, 780 });
        ImGui::Begin("bench", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
        for (size_t i = 0; i < m_count; ++i)
            ImGui::TextUnformatted(blocks()[i].c_str(), blocks()[i].c_str() + blocks()[i].size());
        ImGui::PopTextWrapPos();
        ImGui::End();
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    }

private:
    size_t m_count;
    ImGuiContext* m_previous;
    ImGuiContext* m_context;
};

void imgui_blocks(benchmark::State& state, Cache cache)
{
    ImGuiBlocks scene(static_cast<size_t>(state.range(0)));
    int frame_number = 0;
    for (int i = 0; i < 3; ++i)
        scene.frame(frame_wrap(cache, frame_number++));
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.frame(frame_wrap(cache, frame_number++)));
}

// The core and plain ImGui on the same frames, timed alternately in one
// run (see interleaved.h): both see the same wrap width in each frame.
void core_vs_imgui(benchmark::State& state, Cache cache)
{
    auto count = static_cast<size_t>(state.range(0));
    CoreBlocks core(count, cache);
    ImGuiBlocks scene(count);
    int imgui_frame = 0;
    for (int i = 0; i < 3; ++i)
        scene.frame(frame_wrap(cache, imgui_frame++));
    bench::run_interleaved(state, "imgui", [&] { return core.frame(); }, [&] { return scene.frame(frame_wrap(cache, imgui_frame++)); });
}

// A timeline of 200 messages that are all visible: a bubble (rounded,
// filled, with a shadow) and its wrapped text per message, in a scroll area.
void core_timeline(benchmark::State& state)
{
    ui::testkit::Harness h({ 1180, 40000 });
    ui::TextFormat format = ui::TextFormat::simple(15, 400, ui::Color::white());
    auto draw = [&](ui::Ui& root) {
        ui::ScrollArea::vertical().id_salt("messages").show(root, [&](ui::Ui& ui) {
            ui.set_item_spacing({ 0, 8 });
            for (size_t i = 0; i < 200; ++i) {
                auto galley = ui.ctx().layout_simple(blocks()[i], format, wrap_width - 28);
                ui::Vec2 size = galley->size() + ui::Vec2 { 28, 20 };
                auto [rect, response] = ui.allocate_exact_size(size, ui::Sense::click_only());
                auto& p = ui.painter();
                p.shadow(rect, ui::CornerRadii::same(18), ui::Color::black_alpha(40), 12, { 0, 4 });
                p.rect(rect, ui::CornerRadii { 18, 18, 6, 18 }, response.hovered ? ui::Color::rgb(60, 60, 90) : ui::Color::rgb(44, 46, 70), { 1, ui::Color::rgb(70, 72, 100) });
                p.galley(rect.min + ui::Vec2 { 14, 10 }, galley);
            }
        });
    };
    h.frames(3, draw);
    for (auto _ : state)
        h.frame(draw);
}


// A conversation window being resized: 780 points high with a history of
// 5,000 messages of rich text in a virtual list, the window a point wider or
// narrower in every frame. Its widths (700 to 760) keep the bubble column
// below its 600 point cap, so every message in view wraps anew each frame.
void core_resize_conversation(benchmark::State& state)
{
    ui::testkit::Harness h({ 760, 780 });
    std::vector<rich::Runs> messages;
    for (auto const& text : blocks())
        messages.push_back(rich::split_runs(text, {}, "me"));
    rich::RichStyle style { 15, ui::Color::white(), ui::Color::rgb(120, 160, 255), ui::Color::white(), ui::Color::transparent() };
    auto draw = [&](ui::Ui& root) {
        ui::VirtualList(ui::Id::make("messages")).estimated_row_height(80).stick_to_end(true).show(
            root, messages.size(), [&](size_t i) { return ui::RowId { ui::Id::make("msg", i), 0 }; },
            [&](ui::Ui& row, size_t i) {
                row.add_space(8);
                float column = std::min(0.76f * row.available_width(), 600.0f);
                auto layout = rich::layout_runs(row, messages[i], style, column - 28);
                ui::Vec2 size = layout.galley->size() + ui::Vec2 { 28, 20 };
                auto [rect, response] = row.allocate_exact_size(size, ui::Sense::click_only());
                if (row.is_rect_visible(rect)) {
                    auto& p = row.painter();
                    p.rect(rect, ui::CornerRadii { 18, 18, 6, 18 }, ui::Color::rgb(44, 46, 70), { 1, ui::Color::rgb(70, 72, 100) });
                    p.galley(rect.min + ui::Vec2 { 14, 10 }, layout.galley);
                }
            });
    };
    h.frames(3, draw);
    int frame = 0;
    for (auto _ : state) {
        h.set_screen_size({ 760.0f - static_cast<float>(frame++ % 61), 780 });
        h.frame(draw);
    }
}

void core_blocks_warm(benchmark::State& state) { core_blocks(state, Cache::Warm); }
void core_blocks_cold(benchmark::State& state) { core_blocks(state, Cache::Cold); }
void imgui_blocks_warm(benchmark::State& state) { imgui_blocks(state, Cache::Warm); }
void imgui_blocks_cold(benchmark::State& state) { imgui_blocks(state, Cache::Cold); }
void core_vs_imgui_warm(benchmark::State& state) { core_vs_imgui(state, Cache::Warm); }
void core_vs_imgui_cold(benchmark::State& state) { core_vs_imgui(state, Cache::Cold); }

}

BENCHMARK(core_blocks_warm)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(imgui_blocks_warm)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(core_blocks_cold)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(imgui_blocks_cold)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(core_vs_imgui_warm)->Arg(5000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(core_vs_imgui_cold)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(core_timeline)->Unit(benchmark::kMillisecond);
BENCHMARK(core_resize_conversation)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::run_with_ratios(argc, argv,
        {
            { "core_blocks_warm/5000", "imgui_blocks_warm/5000", "warm, 5,000 blocks: core vs plain ImGui" },
            { "core_blocks_cold/200", "imgui_blocks_cold/200", "cold, 200 blocks: core vs plain ImGui" },
            { "core_blocks_cold/5000", "imgui_blocks_cold/5000", "cold, 5,000 blocks: core vs plain ImGui" },
            { "core_vs_imgui_warm/5000/manual_time", {}, "warm, 5,000 blocks, alternately: core vs plain ImGui", "ratio_to_imgui" },
            { "core_vs_imgui_cold/200/manual_time", {}, "cold, 200 blocks, alternately: core vs plain ImGui", "ratio_to_imgui" },
            { "core_vs_imgui_cold/5000/manual_time", {}, "cold, 5,000 blocks, alternately: core vs plain ImGui", "ratio_to_imgui" },
        });
}

// One frame of the UI core laying out and painting many wrapped text blocks
// with the galley cache warm, next to the same blocks through plain ImGui
// TextWrapped (which wraps every block again in every frame); and one frame
// of a 200-message timeline that is all on screen.

#include "ui/core/paint/meshes.h"
#include "ui/core/scroll_area.h"
#include "ui/core/text/font_faces.h"
#include "ui/core/widgets.h"
#include "ui/testing/harness.h"

#include "sample_texts.h"

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <string>
#include <vector>

namespace {

using bench::blocks;

constexpr float wrap_width = 560;

void core_blocks(benchmark::State& state)
{
    auto count = static_cast<size_t>(state.range(0));
    ui::testkit::Harness h({ 1180, 780 });
    ui::TextFormat format = ui::TextFormat::simple(15, 400, ui::Color::white());
    auto draw = [&](ui::Ui& root) {
        ui::Ui column = root.child(ui::Rect::from_min_size({ 10, 0 }, { wrap_width, 1e7f }), ui::Layout::top_down());
        for (size_t i = 0; i < count; ++i)
            ui::galley_label(column, root.ctx().layout_simple(blocks()[i], format, wrap_width));
    };
    h.frames(3, draw);
    for (auto _ : state)
        h.frame(draw);
    state.counters["galleys"] = static_cast<double>(h.ctx().galleys().size());
}

// Plain ImGui: the same blocks with TextWrapped in a window of the same
// size, a full frame including its tessellation.
void imgui_blocks(benchmark::State& state)
{
    auto count = static_cast<size_t>(state.range(0));
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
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
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({ 0, 0 });
        ImGui::SetNextWindowSize({ 1180, 780 });
        ImGui::Begin("bench", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap_width);
        for (size_t i = 0; i < count; ++i)
            ImGui::TextUnformatted(blocks()[i].c_str(), blocks()[i].c_str() + blocks()[i].size());
        ImGui::PopTextWrapPos();
        ImGui::End();
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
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

}

BENCHMARK(core_blocks)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(imgui_blocks)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(core_timeline)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

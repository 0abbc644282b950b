// One frame of a virtual list of message-like rows (a bubble with wrapped
// text, heights varying with the text) in a 1180 x 780 window, with 100 and
// with 100,000 rows: resting in the middle of the list, and scrolling by
// the wheel in every frame. The ratios at the end show that a frame does
// not cost more for the longer list.

#include "ui/core/virtual_list.h"
#include "ui/core/widgets.h"
#include "ui/testing/harness.h"

#include "ratio_report.h"
#include "sample_texts.h"

#include <benchmark/benchmark.h>

namespace {

enum class Motion {
    Resting,
    Scrolling,
};

void list_frame(benchmark::State& state, Motion motion)
{
    auto count = static_cast<size_t>(state.range(0));
    ui::testkit::Harness h({ 1180, 780 });
    ui::TextFormat format = ui::TextFormat::simple(15, 400, ui::Color::white());
    auto const& texts = bench::blocks();
    std::optional<float> impose;
    auto draw = [&](ui::Ui& root) {
        ui::VirtualList list(ui::Id::make("messages"));
        list.estimated_row_height(80);
        if (impose)
            list.scroll_offset(*impose);
        impose.reset();
        list.show(
            root, count, [&](size_t i) { return ui::RowId { ui::Id::make("msg", i), 0 }; },
            [&](ui::Ui& row, size_t i) {
                row.add_space(8);
                auto galley = row.ctx().layout_simple(texts[i % texts.size()], format, 560);
                ui::Vec2 size = galley->size() + ui::Vec2 { 28, 20 };
                auto [rect, response] = row.allocate_exact_size(size, ui::Sense::click_only());
                if (row.is_rect_visible(rect)) {
                    auto& p = row.painter();
                    p.rect(rect, ui::CornerRadii { 18, 18, 6, 18 }, response.hovered ? ui::Color::rgb(60, 60, 90) : ui::Color::rgb(44, 46, 70), { 1, ui::Color::rgb(70, 72, 100) });
                    p.galley(rect.min + ui::Vec2 { 14, 10 }, galley);
                }
            });
    };
    // The middle of the list by its estimated heights.
    impose = static_cast<float>(count) * 80 / 2;
    h.move_pointer({ 500, 400 });
    h.frames(5, draw);
    // Scrolling moves back and forth over a few screens, so that the rows
    // that come into view are laid out in the first round and the rest of
    // the run measures the list, not the text layout.
    int step = 0;
    for (auto _ : state) {
        if (motion == Motion::Scrolling)
            h.scroll({ 0, (step++ / 20) % 2 == 0 ? -120.0f : 120.0f });
        h.frame(draw);
    }
}

void list_resting(benchmark::State& state) { list_frame(state, Motion::Resting); }
void list_scrolling(benchmark::State& state) { list_frame(state, Motion::Scrolling); }

}

BENCHMARK(list_resting)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(list_scrolling)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::run_with_ratios(argc, argv,
        {
            { "list_resting/100000", "list_resting/100", "resting frame, 100,000 rows vs 100" },
            { "list_scrolling/100000", "list_scrolling/100", "scrolling frame, 100,000 rows vs 100" },
        });
}

// The frame cost of the sign-in screens as the root view draws them over a
// headless App: the whole frame (layout, painting, tessellation) with the
// text caches warm, as while the user types.

#include "root_view.h"

#include <benchmark/benchmark.h>

namespace {

using Screen = bench::RootView;

void run(benchmark::State& state, Screen& screen)
{
    // The first frames bake the glyphs and rasterise the icons.
    for (int i = 0; i < 5; ++i)
        screen.frame();
    for (auto _ : state)
        screen.frame();
}

void sign_in_frame(benchmark::State& state)
{
    Screen screen;
    screen.app->sign_in_login = "alice@example.test";
    screen.app->account.sign_in_password = "alice-pass";
    screen.app->account.sign_in_error = "Wrong e-mail address, username or password.";
    run(state, screen);
}

void sign_up_frame(benchmark::State& state)
{
    Screen screen;
    screen.app->account.show_sign_up = true;
    auto& form = screen.app->account.sign_up_form;
    form.name = "Nina Berg";
    form.username = "nina_b";
    form.password = "nina-secret";
    form.password_confirm = "nina-secret";
    screen.app->account.sign_up_username_hint = "Available";
    screen.app->account.sign_up_username_hint_ok = true;
    screen.app->account.sign_up_username_checked = "nina_b";
    run(state, screen);
}

void restoring_frame(benchmark::State& state)
{
    Screen screen;
    screen.app->account.restoring_session = true;
    run(state, screen);
}

}

BENCHMARK(sign_in_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(sign_up_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(restoring_frame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

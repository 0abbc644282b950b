#pragma once

// The screen tour: each screen drawn by the real views in a fixture state,
// rendered in a window (under Xvfb) in a dark and a light theme, wide and
// narrow, to MORAVINE_TOUR_DIR/<screen>-<theme>-<width>.png for people to
// look at. A screen is one call:
//
//     TEST(Tour, SignIn)
//     {
//         tour::shoot({ "sign-in", [](app::App& app) { app.sign_in_login = "ann"; } });
//     }
//
// The App runs over the App's fakes (app::testing::Harness): no network,
// no desktop (emoji pictures come from the stand-in service, as in the
// demo); a setup fills in what the screen shows, demo::signed_in()
// gives a signed-in account with demo-like rooms, people and conversations
// to start from.

#include "app/app.h"
#include "app/testing/fakes.h"
#include "ui/core/ui.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tour {

// A fresh App over the fakes.
struct TourApp {
    TourApp();
    app::testing::Harness fakes;
    std::unique_ptr<app::App> app;
};

using Setup = std::function<void(app::App&)>;
// What a shot draws each frame; the root view unless told otherwise.
using Draw = std::function<void(app::App&, ui::Ui&)>;

struct Variant {
    std::string_view theme;
    float width;
};

// The four pictures of every screen.
inline constexpr std::array<Variant, 4> variants { {
    { "midnight", 1180 },
    { "midnight", 560 },
    { "light", 1180 },
    { "light", 560 },
} };

struct Shot {
    // The file name's first part, e.g. "sign-in".
    std::string screen;
    Setup setup;
    Draw draw;
    // Frames drawn before the capture (icons and fonts load in the first).
    int frames { 8 };
    // The pictures to take: the four above unless a screen needs others.
    std::span<Variant const> pictures { variants };
};
inline constexpr float height = 780;

// Renders every variant of the shot with a fresh App each, and reports
// (as test failures) any that could not be drawn or written.
void shoot(Shot const& shot);

// The path of one picture.
std::string picture_path(std::string_view screen, Variant const& variant);

namespace demo {
// Signed in as "Alice Martin" (alice) with the demo rooms, contacts and
// private conversations, the live session connected.
void signed_in(app::App& app);
}

}

#pragma once

// The demo's own emoji, as `make run` shows them: the stand-in service's
// catalogue and its pictures (drawn there from the colour emoji font). One
// service, started on first use, serves the whole tour process.

#include "app/app.h"
#include "records/emoji.h"
#include "ui/core/context.h"

#include <memory>

namespace tour::demo_emoji {

// The service's catalogue; reports a test failure and gives none when the
// service cannot be reached.
std::shared_ptr<records::EmojiData> catalogue();

// Fetches the emoji pictures the App has asked for from the service and puts
// them into its picture cache, each once; called at the start of a frame.
void serve_pictures(app::App& app, ui::Context& ctx);

}

#pragma once

// The one line the start-up view says about the App: whether somebody is
// signed in and how the live session stands, in the words the conversation
// header uses for the same states.

#include "app/app.h"

#include <string>

namespace client {

std::string connection_status_line(app::App const& app);

}

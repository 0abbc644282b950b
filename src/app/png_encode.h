#pragma once

#include "app/gui.h"
#include "util/expected.h"

#include <string>

namespace app {

// Encodes an RGBA picture as PNG bytes.
util::Expected<std::string, std::string> encode_png(RgbaImage const& image);

}

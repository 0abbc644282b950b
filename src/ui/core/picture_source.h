#pragma once

// Where widgets get pictures from: avatars their photos, rich text its
// emoji pictures. The user-interface library cannot see the App, which
// owns the picture cache, so the views hand in an implementation over it
// (and tests a fake): ask for a picture once, look a decoded one up by key.

#include "ui/core/paint/shapes.h"

#include <optional>
#include <string>

namespace ui {

// A decoded picture: its texture and its size in pixels.
struct Picture {
    TextureId texture;
    int width { 0 };
    int height { 0 };
};

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Starts fetching the picture; does nothing when it is cached or already
    // on its way, or when the key is empty.
    virtual void request_picture(std::string const& key) = 0;
    // The picture under `key`, once it has arrived and been decoded.
    virtual std::optional<Picture> picture(std::string const& key) const = 0;
};

}

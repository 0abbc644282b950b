#pragma once

// What rich text needs of the App's picture cache. The user-interface
// library cannot see the App, so the App (or a test) hands in this small
// interface: ask for a picture once, and look a decoded texture up by key.

#include "ui/core/paint/shapes.h"

#include <optional>
#include <string>

namespace rich {

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Starts fetching the picture; asking again for a key that is already
    // fetched or on its way does nothing.
    virtual void request_picture(std::string const& key) = 0;
    // The texture of a picture that has arrived and been decoded.
    virtual std::optional<ui::TextureId> picture(std::string const& key) const = 0;
};

}

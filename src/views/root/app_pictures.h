#pragma once

// The App's picture cache as the widgets see it: avatars ask it for
// photos, rich text for emoji pictures. Cheap to make; a view makes one
// where it draws pictures.
//
//     ui::AppPictures pictures(app);
//     kit::avatar(pictures, ui.painter(), rect, key, name, app.photo_url_of(key));

#include "app/app.h"
#include "ui/core/picture_source.h"
#include "views/root/gui_texture.h"

namespace ui {

class AppPictures final : public PictureSource {
public:
    // How a texture handle is turned into a drawable texture; tests may
    // hand in their own.
    using TextureLookup = std::optional<TextureId> (*)(app::Texture const&);

    explicit AppPictures(app::App& app, TextureLookup lookup = texture_id)
        : m_app(app)
        , m_lookup(lookup)
    {
    }

    void request_picture(std::string const& key) override;
    std::optional<Picture> picture(std::string const& key) const override;
    // Any App texture as a picture (file thumbnails, the image viewer).
    std::optional<Picture> picture_of(app::TextureHandle const& texture) const;

private:
    app::App& m_app;
    TextureLookup m_lookup;
};

}

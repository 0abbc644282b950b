/*
 * Serves the App's cached textures to widgets as drawable pictures; picture finds the handle by
 * key and picture_of adds its id and size.
 */
#include "views/root/app_pictures.h"

namespace ui {

void AppPictures::request_picture(std::string const& key)
{
    m_app.request_picture(key);
}

std::optional<Picture> AppPictures::picture(std::string const& key) const
{
    auto const& pictures = m_app.pictures;
    auto it = pictures.find(key);
    if (it == pictures.end())
        return std::nullopt;
    return picture_of(it->second);
}

std::optional<Picture> AppPictures::picture_of(app::TextureHandle const& texture) const
{
    if (!texture)
        return std::nullopt;
    // A null handle or a lookup without an id gives no picture.
    auto id = m_lookup(*texture);
    if (!id)
        return std::nullopt;
    return Picture { *id, static_cast<int>(texture->width()), static_cast<int>(texture->height()) };
}

}

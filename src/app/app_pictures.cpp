// Picture requests: each picture is asked for at most once per run of the
// program, by key or file id, so a picture whose download or decoding failed
// is not asked for again until restart.

#include "app/app.h"

namespace app {

void App::request_picture(std::string const& key)
{
    if (key.empty() || pictures.contains(key))
        return;
    if (!pictures_requested.insert(key).second)
        return;
    send_rest(net::rest::FetchPicture { key });
}

void App::request_file_thumbnail(records::FileRef const& file)
{
    if (account.thumbnails.contains(file.id) || !account.thumbnails_requested.insert(file.id).second)
        return;
    send_rest(net::rest::FetchFileImage { file, false });
}

void App::request_full_image(records::FileRef const& file)
{
    if (account.originals.contains(file.id) || !account.originals_requested.insert(file.id).second)
        return;
    send_rest(net::rest::FetchFileImage { file, true });
}

void App::queue_image_job(ImageJob job)
{
    // Without a decoder the job is dropped; the picture stays a placeholder.
    if (image_jobs)
        image_jobs->send(std::move(job));
}

void App::take_decoded_images()
{
    if (!decoded_images)
        return;
    for (auto& decoded : decoded_images->drain()) {
        if (auto* avatar = std::get_if<decoded_image::Avatar>(&decoded)) {
            pictures[avatar->key] = std::move(avatar->texture);
            continue;
        }
        if (auto* preview = std::get_if<decoded_image::Preview>(&decoded)) {
            attach_preview(std::move(*preview));
            continue;
        }
        auto& file = std::get<decoded_image::File>(decoded);
        // A thumbnail that does not decode is kept as none: the views show
        // that picture as a file to save. A full-size one is just dropped.
        if (!file.texture && file.original)
            continue;
        auto& map = file.original ? account.originals : account.thumbnails;
        map[file.file_id] = std::move(file.texture);
    }
}

void App::attach_preview(decoded_image::Preview preview)
{
    // The entry may have been sent or removed meanwhile; then the preview
    // has nowhere to go.
    for (auto& pending : conversation.attachments) {
        auto const* path = std::get_if<net::PathSource>(&pending.source);
        if (path && path->path == preview.path && !pending.preview) {
            pending.preview = std::move(preview.texture);
            return;
        }
    }
}

}

/*
 * Supplies tour scenes with an emoji catalogue and emoji pictures from one service that is shared
 * by the whole process. Both public functions go through service(), which starts it on the first
 * call and gives null whenever it is not running. The parsed catalogue is kept for later calls,
 * and picture bytes are kept by key, so a fresh App costs a decode and a texture upload but no
 * second request.
 */
#include "tour/demo_emoji.h"

#include "support/test_service.h"
#include "tour/scene_texture.h"
#include "ui/core/image/image_decode.h"
#include "ui/core/texture_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>

namespace tour::demo_emoji {
namespace {

test_support::TestService* service()
{
    static test_support::TestService running;
    static bool tried = false;
    if (!tried) {
        // Set before the start, so a failed start is tried and reported once; later calls just get
        // null.
        tried = true;
        if (auto started = running.start(); !started)
            ADD_FAILURE() << "the stand-in service did not start: " << started.error();
    }
    return running.running() ? &running : nullptr;
}

}

std::shared_ptr<records::EmojiData> catalogue()
{
    static std::shared_ptr<records::EmojiData> data;
    if (data)
        return data;
    auto* s = service();
    if (!s)
        return nullptr;
    auto reply = s->request("GET", "/emoji/data.json");
    if (!reply.ok()) {
        ADD_FAILURE() << "no emoji catalogue: " << reply.status << " " << reply.error;
        return nullptr;
    }
    auto read = records::EmojiData::from_json_text(reply.body);
    if (!read) {
        ADD_FAILURE() << "the emoji catalogue does not read";
        return nullptr;
    }
    // Reached only after a good reply and parse. After a failure data stays null, so the next call
    // requests the catalogue again.
    data = std::make_shared<records::EmojiData>(std::move(*read));
    return data;
}

void serve_pictures(app::App& app, ui::Context& ctx)
{
    // Every shot starts a fresh App; the pictures' bytes are fetched once.
    static std::map<std::string, std::string> fetched;
    auto* s = service();
    if (!s)
        return;
    for (auto const& key : app.pictures_requested) {
        if (!key.starts_with("/emoji/") || app.pictures.contains(key))
            continue;
        auto known = fetched.find(key);
        if (known == fetched.end()) {
            auto reply = s->request("GET", key);
            // A failed request is stored as an empty string, which keeps the key from being
            // requested again on later frames.
            known = fetched.emplace(key, reply.ok() ? std::move(reply.body) : std::string()).first;
        }
        auto bytes = std::span(reinterpret_cast<std::uint8_t const*>(known->second.data()), known->second.size());
        auto image = ui::decode_image(bytes);
        if (!image)
            continue;
        auto poll = ctx.textures().load_image(key, *image);
        app.pictures[key] = std::make_shared<SceneTexture const>(static_cast<std::uint32_t>(image->width),
            static_cast<std::uint32_t>(image->height), poll.texture);
    }
}

}

// Attachments: where they would go, their limits, and the files picked in a
// dialog (file_dialogs.cpp), dropped on the window or pasted from the clipboard. Refusals are
// queued for the next frame because these run where no status can be shown
// at once; a later refusal in the same frame replaces an earlier one.

#include "app/app.h"

#include "app/png_encode.h"
#include "app/time_text.h"
#include "net/rest/local_file.h"

#include <fmt/format.h>

#include <system_error>

namespace app {

namespace {

// The upload reads the file again against the network module's limit.
static_assert(max_attachment_bytes == net::max_attachment_bytes);

std::string too_large_text()
{
    return fmt::format("File is too large (max {}).",
        fmt::format("{:.1f} MB", static_cast<double>(max_attachment_bytes) / (1024 * 1024)));
}

// Only regular files are attached: a named pipe or a device would block or
// never end when it is read for its preview or its upload.
std::string refusal_text(std::string const& name, net::LocalFileError const& error)
{
    switch (error.problem) {
    case net::LocalFileProblem::TooLarge: return too_large_text();
    case net::LocalFileProblem::Folder: return fmt::format("{} is a folder, not a file", name);
    case net::LocalFileProblem::NotRegular: return fmt::format("{} is not a regular file", name);
    case net::LocalFileProblem::Unreadable: break;
    }
    return fmt::format("Could not read {}: {}", name, error.reason);
}

}

util::Expected<std::string, std::string> App::attach_target() const
{
    if (account.settings_open || account.admin_open || conversation.open_chat.is_none())
        return util::unexpected(std::string("Open a conversation to attach files"));
    if (auto room = conversation.open_chat.room_id()) {
        for (auto const& listed : account.rooms) {
            if (listed.id == *room)
                return listed.name;
        }
        return std::string();
    }
    auto const& peer = *conversation.open_chat.peer_key();
    if (account.messaging_blocked.contains(peer))
        return util::unexpected(std::string("Files can't be sent here"));
    return display_name_of(peer);
}

void App::add_attachment(GuiContext& gui, net::AttachmentSource source)
{
    if (conversation.attachments.size() >= max_attachments) {
        queue_status(fmt::format("{} files at a time is the limit", max_attachments), StatusKind::Error);
        return;
    }

    if (auto const* path = std::get_if<net::PathSource>(&source)) {
        // The metadata only, without opening the file: opening a named pipe
        // waits for a writer.
        if (auto size = net::regular_file_size(path->path, max_attachment_bytes); !size) {
            queue_status(refusal_text(net::file_name_of(source), size.error()), StatusKind::Error);
            return;
        }
    } else if (std::get<net::MemorySource>(source).bytes.size() > max_attachment_bytes) {
        queue_status(too_large_text(), StatusKind::Error);
        return;
    }

    TextureHandle preview;
    if (net::mime_type_for_path(source).starts_with("image/"))
        preview = attachment_preview(gui, source);
    conversation.attachments.push_back({ std::move(preview), std::move(source) });
}

TextureHandle App::attachment_preview(GuiContext& gui, net::AttachmentSource const& source)
{
    if (auto const* path = std::get_if<net::PathSource>(&source)) {
        queue_image_job(image_job::Preview { path->path, net::file_name_of(source) });
        return nullptr;
    }
    return decode_image(gui, fmt::format("pending-{}", net::file_name_of(source)),
        std::get<net::MemorySource>(source).bytes, preview_side, Mipmaps::None);
}

void App::attach_dropped_files(GuiContext& gui)
{
    auto dropped = gui.take_dropped_files();
    if (dropped.empty())
        return;
    auto target = attach_target();
    if (!target) {
        queue_status(std::move(target.error()), StatusKind::Error);
        return;
    }
    for (auto& path : dropped)
        add_attachment(gui, net::PathSource { std::move(path) });
}

bool App::paste_from_clipboard(GuiContext& gui)
{
    std::vector<std::filesystem::path> files;
    for (auto& path : gui.clipboard_files()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            files.push_back(std::move(path));
    }
    if (!files.empty()) {
        for (auto& path : files)
            add_attachment(gui, net::PathSource { std::move(path) });
        return true;
    }

    auto read = gui.clipboard_image();
    if (!read) {
        // A picture that is there but cannot be taken is said, not ignored:
        // the user pasted something and would otherwise see nothing happen.
        queue_status(std::move(read.error()), StatusKind::Error);
        return false;
    }
    auto const& image = *read;
    if (!image || image->pixels.size() < std::size_t(image->width) * image->height * 4)
        return false;
    auto png = encode_png(*image);
    if (!png)
        return false;
    std::string name = fmt::format("pasted-{}.png", local_compact_stamp(clock().wall_now()));
    add_attachment(gui, net::MemorySource { std::move(name), "image/png", std::move(*png) });
    return true;
}

}

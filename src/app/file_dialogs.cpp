// The native file dialogs: attach files, save an attachment, choose a
// profile photo, choose where a data export goes. They do not block the
// window: each dialog is numbered, its use kept in the account until the
// answer comes, and the answer applied at the start of a frame. A dialog
// that cannot be shown says so in the status.

#include "app/app.h"

#include "log/log.h"

#include <algorithm>

namespace app {

namespace {

FileFilter pictures_filter(bool with_heic)
{
    FileFilter filter { "Pictures", { "png", "jpg", "jpeg", "webp", "gif", "bmp" } };
    if (with_heic)
        filter.extensions.push_back("heic");
    return filter;
}

}

void DesktopServices::show_file_dialog(FileDialogRequest request, std::uint64_t id, net::Sender<FileDialogReply> replies)
{
    std::vector<std::filesystem::path> paths;
    switch (request.kind) {
    case FileDialogKind::OpenMany:
        paths = pick_files(request.title, std::move(request.filter));
        break;
    case FileDialogKind::OpenOne:
        if (auto path = pick_file(request.title, std::move(request.filter)))
            paths.push_back(std::move(*path));
        break;
    case FileDialogKind::Save:
        if (auto path = pick_save_path(request.title, request.default_name))
            paths.push_back(std::move(*path));
        break;
    }
    replies.send(FileDialogReply { id, std::move(paths) });
}

void App::start_file_dialog(FileDialogRequest request, FileDialogUse use)
{
    if (!file_dialog_tx) {
        auto [tx, rx] = net::make_channel<FileDialogReply>();
        file_dialog_tx = std::move(tx);
        file_dialog_rx = std::move(rx);
    }
    std::uint64_t id = ++file_dialog_counter;
    account.file_dialogs.emplace(id, std::move(use));
    desktop().show_file_dialog(std::move(request), id, *file_dialog_tx);
    take_file_dialog_replies(gui());
}

void App::take_file_dialog_replies(GuiContext& gui)
{
    if (!file_dialog_rx)
        return;
    while (auto reply = file_dialog_rx->try_receive()) {
        auto found = account.file_dialogs.find(reply->id);
        // Asked by an account that has signed out since.
        if (found == account.file_dialogs.end())
            continue;
        FileDialogUse use = std::move(found->second);
        account.file_dialogs.erase(found);
        if (!reply->paths) {
            show_status(gui, std::move(reply->paths.error()), StatusKind::Error);
            continue;
        }
        auto& paths = *reply->paths;
        // A cancelled dialog does nothing.
        if (paths.empty())
            continue;
        if (auto const* attach = std::get_if<file_dialog_use::Attach>(&use)) {
            if (attach->target != conversation.open_chat) {
                show_status(gui, "Nothing was attached: another conversation is open now.", StatusKind::Error);
                continue;
            }
            for (auto& path : paths)
                add_attachment(gui, net::PathSource { std::move(path) });
        } else if (auto const* save = std::get_if<file_dialog_use::SaveAttachment>(&use)) {
            // Only the path the user chose is written; the file's own name
            // was only proposed.
            send_rest(net::rest::SaveFile { save->file, std::move(paths.front()) });
        } else if (std::holds_alternative<file_dialog_use::ExportMyData>(use)) {
            send_rest(net::rest::ExportMyData { std::move(paths.front()) });
        } else if (auto const* user = std::get_if<file_dialog_use::ExportUser>(&use)) {
            send_rest(net::rest::AdminExportUser { user->user_id, std::move(paths.front()) });
        } else {
            account.profile_form.photo_uploading = true;
            account.profile_form.message.reset();
            send_rest(net::rest::UploadProfilePhoto { std::move(paths.front()) });
        }
        gui.request_repaint();
    }
}

void App::pick_files_to_attach(GuiContext&)
{
    start_file_dialog({ FileDialogKind::OpenMany, "Attach files", std::nullopt, {} },
        file_dialog_use::Attach { conversation.open_chat });
}

void App::pick_media_to_attach(GuiContext&, MediaKind kind)
{
    FileFilter filter = kind == MediaKind::Videos
        ? FileFilter { "Videos", { "mp4", "mov", "m4v", "webm", "mkv", "avi" } }
        : pictures_filter(true);
    start_file_dialog({ FileDialogKind::OpenMany, "Attach files", std::move(filter), {} },
        file_dialog_use::Attach { conversation.open_chat });
}

void App::save_attachment(records::FileRef const& file)
{
    // The name was chosen by another user: only its safe base name is proposed.
    start_file_dialog({ FileDialogKind::Save, "Save attachment", std::nullopt, records::safe_file_name(file.filename) },
        file_dialog_use::SaveAttachment { file });
}

// A second click while the dialog is open asks nothing more: one answer,
// one export.
void App::export_my_data()
{
    if (file_dialog_open(file_dialog_use::ExportMyData {}))
        return;
    start_file_dialog({ FileDialogKind::Save, "Save data", std::nullopt, "moravine-data.json" }, file_dialog_use::ExportMyData {});
}

void App::export_user_data(std::int32_t user_id, std::string default_name)
{
    if (file_dialog_open(file_dialog_use::ExportUser { user_id }))
        return;
    start_file_dialog({ FileDialogKind::Save, "Save data", std::nullopt, std::move(default_name) },
        file_dialog_use::ExportUser { user_id });
}

bool App::file_dialog_open(FileDialogUse const& use) const
{
    return std::ranges::any_of(account.file_dialogs, [&](auto const& entry) { return entry.second == use; });
}

void App::pick_profile_photo()
{
    // One photo dialog at a time: a second click while it is open would
    // start a second upload.
    if (file_dialog_open(file_dialog_use::ProfilePhoto {}))
        return;
    // Unlike the attachment filter, the profile photo filter has no HEIC.
    start_file_dialog({ FileDialogKind::OpenOne, "Choose a profile photo", pictures_filter(false), {} },
        file_dialog_use::ProfilePhoto {});
}

}

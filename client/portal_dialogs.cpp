/*
 * Translates the App's file dialog request into the desktop's options and answers it through a
 * reply queue. portal_dialog_options builds what show_portal_dialog takes, and the id goes
 * unchanged into the reply, so that an answer can be matched to its request.
 */
#include "client/portal_dialogs.h"

namespace client {

namespace {

constexpr std::string_view no_dialog_text = "No file dialog is available on this desktop.";

desktop::FileDialogKind kind_of(app::FileDialogKind kind)
{
    switch (kind) {
    case app::FileDialogKind::OpenOne:
        return desktop::FileDialogKind::OpenOne;
    case app::FileDialogKind::OpenMany:
        return desktop::FileDialogKind::OpenMany;
    case app::FileDialogKind::Save:
        // Save leaves the switch so that the return below also covers a value outside the named
        // ones.
        break;
    }
    return desktop::FileDialogKind::Save;
}

}

desktop::FileDialogOptions portal_dialog_options(app::FileDialogRequest request, std::string parent_window)
{
    desktop::FileDialogOptions options;
    options.kind = kind_of(request.kind);
    options.title = std::move(request.title);
    if (request.filter)
        options.filter = desktop::FileTypeFilter { std::move(request.filter->name), std::move(request.filter->extensions) };
    options.default_name = std::move(request.default_name);
    options.parent_window = std::move(parent_window);
    return options;
}

void show_portal_dialog(desktop::FileChooser* chooser, desktop::FileDialogOptions options, std::uint64_t id,
    net::Sender<app::FileDialogReply> replies, desktop::RepaintRequest repaint)
{
    // This path asks for no repaint: the reply is already queued when the function returns.
    if (!chooser) {
        replies.send(app::FileDialogReply { id, util::unexpected(std::string(no_dialog_text)) });
        return;
    }
    chooser->show(std::move(options),
        [id, replies = std::move(replies), repaint = std::move(repaint)](desktop::FileDialogOutcome outcome) {
            // The wake-up follows the send, so the frame it causes finds the reply queued; a
            // failed send wakes nothing.
            if (replies.send(app::FileDialogReply { id, std::move(outcome) }))
                desktop::request_repaint(repaint);
        });
}

}

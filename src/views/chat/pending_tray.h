#pragma once

// The tray of files waiting to go with the next message: a header with the
// count and "Remove all", one chip per file and a hint. It only reports its
// clicks; the caller changes the list after drawing.

#include "app/app.h"
#include "ui/core/picture_source.h"
#include "ui/core/ui.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace chat {

struct TrayClicks {
    bool remove_all { false };
    std::optional<std::size_t> remove;
};

// "{} B" below 1024 bytes, "{:.0} KB" below 1 MiB, else "{:.1} MB".
std::string file_size_text(std::uint64_t bytes);

// The name and size a chip shows: a path's file name and its size on disk
// now (0 when it cannot be read); the stored name and length of bytes.
std::string attachment_name(net::AttachmentSource const& source);
std::uint64_t attachment_size(net::AttachmentSource const& source);

TrayClicks pending_attachments_tray(app::App& app, std::span<app::PendingAttachment const> pending, ui::Ui& ui);

// Drops what the clicks asked for: everything on Remove all, else the one
// chip (the others keep their order).
void apply_tray_clicks(TrayClicks const& clicks, std::vector<app::PendingAttachment>& pending);

}

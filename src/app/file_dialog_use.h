#pragma once

// What the App does with the paths a file dialog answers. The dialogs do not
// block, so the use is kept with the dialog's number until its answer comes;
// it belongs to the account that asked (a sign-out forgets it, and a late
// answer then does nothing).

#include "app/chat_target.h"
#include "records/records.h"

#include <cstdint>
#include <variant>

namespace app {

namespace file_dialog_use {
// Pending attachments of the conversation that was open when asked.
struct Attach {
    ChatTarget target;
    friend bool operator==(Attach const&, Attach const&) = default;
};
struct SaveAttachment {
    records::FileRef file;
    friend bool operator==(SaveAttachment const&, SaveAttachment const&) = default;
};
struct ProfilePhoto {
    friend bool operator==(ProfilePhoto, ProfilePhoto) = default;
};
// The user's own data export.
struct ExportMyData {
    friend bool operator==(ExportMyData, ExportMyData) = default;
};
// An admin's export of another account's data.
struct ExportUser {
    std::int32_t user_id { 0 };
    friend bool operator==(ExportUser, ExportUser) = default;
};
}

using FileDialogUse = std::variant<file_dialog_use::Attach, file_dialog_use::SaveAttachment, file_dialog_use::ProfilePhoto,
    file_dialog_use::ExportMyData, file_dialog_use::ExportUser>;

}
